# How to run the savedit under test, sourced by the end-to-end scripts once
# SAVEDIT names it. A savedit.exe, the Windows build, runs under Wine: through
# E2E_WINE, the 64-bit Wine loader (looked for in Wine's library folder and on
# PATH when unset), in the Wine prefix that WINEPREFIX names. E2E_WINDOWS is 1
# then, and E2E_LAUNCH the loader quoted for a line of shell.
case $SAVEDIT in
  *.exe)
    E2E_WINDOWS=1
    if [ -z "${E2E_WINE:-}" ]; then
      for E2E_WINE in /usr/lib/wine/wine64 /usr/lib64/wine/wine64 "$(command -v wine64 || true)"; do
        [ ! -x "$E2E_WINE" ] || break
      done
    fi
    [ -x "$E2E_WINE" ] || { echo "e2e: the Wine loader wine64 is needed" >&2; exit 1; }
    E2E_LAUNCH="\"$E2E_WINE\" "
    ;;
  *) E2E_WINDOWS= E2E_WINE= E2E_LAUNCH= ;;
esac

# Runs savedit with the arguments given.
e2e_run_savedit() { ${E2E_WINE:+"$E2E_WINE"} "$SAVEDIT" "$@"; }
