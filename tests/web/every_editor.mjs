// The keys of tests/e2e/every_editor_keys.sh, typed into the page: from the
// main menu, one save in every editor. The native savedit's save on these
// keys is what the page's save must equal, byte for byte.
import { menuText, press, type, waitForText, waitGone, waitHighlighted } from './browsers.mjs';

async function nextEntry(page, from, to) {
  await waitHighlighted(page, from);
  await press(page, 'ArrowDown');
  await waitHighlighted(page, to);
  await press(page, 'Enter');
}

export async function editInEveryEditor(page) {
  await waitHighlighted(page, 'Show Map');
  await press(page, 'Enter');
  await waitForText(page, 'Do you want to make the map visible? (Y/N)');
  await type(page, 'y');
  await waitForText(page, 'Map is now visible.');
  await press(page, 'Enter');
  await waitForText(page, menuText);

  await nextEntry(page, 'Show Map', 'Edit Cities');
  await waitForText(page, 'Use <PgUp> and <PgDn> to select faith.');
  await press(page, 'PageDown');
  await waitGone(page, 'Editing - Life');
  await press(page, 'ArrowDown', 'ArrowRight');
  await type(page, '39');
  await press(page, 'Backspace');
  await type(page, '2');
  await press(page, 'Enter');
  await waitForText(page, 'Are you sure you want to save changes? (Y/N)');
  await type(page, 'y');
  await waitForText(page, menuText);

  await nextEntry(page, 'Edit Cities', 'Edit Resources');
  await waitForText(page, 'Use up or down arrows to select field.');
  await press(page, 'ArrowDown');
  await type(page, '4321');
  await waitForText(page, '4321');
  await press(page, 'ArrowUp');
  await type(page, '777');
  await waitForText(page, '777');
  await press(page, 'Enter');
  await waitForText(page, 'Do you want to save changes? (Y/N)');
  await type(page, 'Y');
  await waitForText(page, menuText);

  await nextEntry(page, 'Edit Resources', 'Edit Unit');
  await waitForText(page, 'Enter character name');
  await type(page, 'Balkoth');
  await press(page, 'Enter');
  await waitForText(page, 'Use up, down, right, and left arrorws to select fields.');
  await press(page, 'ArrowLeft');
  await type(page, '120');
  await waitForText(page, '120');
  await press(page, 'Enter');
  await waitForText(page, 'Are you sure you want to save? (Y/N)');
  await type(page, 'Y');
  await waitForText(page, 'Not all changes will take place until after first battle.');
  await press(page, 'Enter');
  await waitForText(page, menuText);

  await nextEntry(page, 'Edit Unit', 'Edit Artifacts');
  await waitForText(page, 'Enter character name');
  await type(page, 'Balkoth');
  await press(page, 'Enter');
  await waitForText(page, 'Press <Enter> to select or <ESC> to exit.');
  for (let i = 0; i < 16; ++i) await press(page, 'ArrowDown');
  await waitHighlighted(page, "Balkoth's Scythe*");
  await press(page, 'Enter');
  await waitForText(page, "Balkoth's Scythe* found!");
  await press(page, 'ArrowDown');
  await waitHighlighted(page, 'Blowgun of the*');
  await press(page, 'Enter');
  await waitForText(page, 'Do you want to save the change? (Y/N)');
  await type(page, 'Y');
  await waitForText(page, menuText);

  await nextEntry(page, 'Edit Artifacts', 'Edit Spells');
  await waitForText(page, "Press 'S' to save and 'X' to exit");
  await waitHighlighted(page, 'Head Wind');
  await press(page, 'Space', 'ArrowDown', 'Space', 'PageDown');
  await waitGone(page, 'Head Wind');
  await press(page, 'Space', 'ArrowRight', 'Space');
  await type(page, 's');
  await waitForText(page, 'Do you want to save changes? (Y/N)');
  await type(page, 'Y');
  await waitForText(page, menuText);
}
