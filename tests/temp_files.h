// Test support for the start-up and help tests: a private temporary folder,
// removed with everything in it at the end of the test, and whole files
// written in one call.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace abacor::testing {

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/abacor-test-XXXXXX";
    const char* made = mkdtemp(name);
    EXPECT_NE(made, nullptr);
    path_ = made != nullptr ? made : "/tmp";
    // Readable by everyone: some tests run the program as another user.
    chmod(path_.c_str(), 0755);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // A path inside the folder; made folders are readable by everyone.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::string make_dir(const std::string& name) const {
    const std::string dir = *this / name;
    std::filesystem::create_directories(dir);
    chmod(dir.c_str(), 0755);
    return dir;
  }

 private:
  std::string path_;
};

// Writes content, NUL bytes included, as the whole of the file at path.
inline void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(out.good()) << path;
}

// A file of size bytes: prefix, then one line of 'x' to the end, without a
// newline.  Written in pieces, so that a line of 100 MB costs no such buffer.
inline void write_one_line(const std::string& path, const std::string& prefix, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << prefix;
  const std::string chunk(1 << 20, 'x');
  for (std::size_t left = size - prefix.size(); left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  ASSERT_TRUE(out.good()) << path;
}

// Files that are no regular files, made at dir/name by name: a FIFO, a
// directory, symbolic links to a character device (/dev/zero reads for
// ever), to a FIFO and to a directory.  Returns the names made.
inline std::vector<std::string> make_special_files(const std::string& dir,
                                                   const std::string& name) {
  std::vector<std::string> made;
  const auto add = [&](const std::string& kind) {
    const std::string sub = dir + "/" + kind;
    std::filesystem::create_directories(sub);
    chmod(sub.c_str(), 0755);
    made.push_back(sub + "/" + name);
    return made.back();
  };
  EXPECT_EQ(mkfifo(add("fifo").c_str(), 0644), 0);
  std::filesystem::create_directories(add("directory"));
  std::filesystem::create_symlink("/dev/zero", add("device-link"));
  const std::string fifo = dir + "/fifo/" + name;
  std::filesystem::create_symlink(fifo, add("fifo-link"));
  std::filesystem::create_symlink(dir + "/directory/" + name, add("directory-link"));
  return made;
}

// Sets an environment variable for the life of the object, or unsets it
// when value is null, and puts the old state back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Changes the working directory for the life of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace abacor::testing
