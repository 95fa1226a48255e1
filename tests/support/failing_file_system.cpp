/*
 * Passes calls on to another file system unless a fault armed for that operation is due, in which
 * case the call fails without reaching it. FailNext sets a countdown in a Faults object, and Open
 * and the methods of FailingFile ask Fire first. The file system and its open files share one
 * Faults, so a fault armed after a file was opened still hits it, and calls on different files run
 * down the same count.
 */
#include "support/failing_file_system.h"

namespace savedit::test {

namespace {

class FailingFile final : public OpenFile {
 public:
  FailingFile(std::unique_ptr<OpenFile> inner, std::shared_ptr<FailingFileSystem::Faults> faults)
      : inner_(std::move(inner)), faults_(std::move(faults)) {}

  bool Status(FileStatus& status, FileError& error) override {
    return !faults_->Fire(FileOperation::kStatus, error) && inner_->Status(status, error);
  }
  bool WhatPathNames(const std::string& path, PathNames& names, FileError& error) override {
    return !faults_->Fire(FileOperation::kWhatPathNames, error) &&
           inner_->WhatPathNames(path, names, error);
  }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                      FileError& error) override {
    if (faults_->Fire(FileOperation::kRead, error)) return -1;
    return inner_->ReadAt(offset, into, error);
  }
  bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& error) override {
    return !faults_->Fire(FileOperation::kWrite, error) && inner_->WriteByteAt(offset, byte, error);
  }
  bool Sync(FileError& error) override {
    return !faults_->Fire(FileOperation::kSync, error) && inner_->Sync(error);
  }

 private:
  std::unique_ptr<OpenFile> inner_;
  std::shared_ptr<FailingFileSystem::Faults> faults_;
};

}  // namespace

FailingFileSystem::FailingFileSystem(FileSystem& inner) : inner_(inner) {}

void FailingFileSystem::FailNext(FileOperation operation, int error, int nth) {
  faults_->Arm(operation, error, nth);
}

void FailingFileSystem::ClearFaults() {
  faults_->Clear();
}

std::unique_ptr<OpenFile> FailingFileSystem::Open(const std::string& path, FileError& error) {
  if (faults_->Fire(FileOperation::kOpen, error)) return nullptr;
  std::unique_ptr<OpenFile> file = inner_.Open(path, error);
  if (!file) return nullptr;
  return std::make_unique<FailingFile>(std::move(file), faults_);
}

void FailingFileSystem::Faults::Arm(FileOperation operation, int error, int nth) {
  // An nth below 1 is ignored, and a fault armed earlier stays.
  if (nth >= 1) armed_[static_cast<std::size_t>(operation)] = {nth, error};
}

bool FailingFileSystem::Faults::Fire(FileOperation operation, FileError& error) {
  Armed& armed = armed_[static_cast<std::size_t>(operation)];
  // With nth = 3 two calls pass, leaving 2 and then 1, and the third reaches 0 and fails. Zero is
  // tested first, because a decrement below it would make an unarmed call fail.
  if (armed.countdown == 0 || --armed.countdown > 0) return false;
  error = SystemError(armed.error);
  return true;
}

}  // namespace savedit::test
