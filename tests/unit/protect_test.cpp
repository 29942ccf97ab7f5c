// Data protection: sealing under the user's key, plain values of older files, and the key file.
#include "platform/protect.h"

#include "platform/files.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

// The tests seal texts with Protect and open them with Unprotect, looking at the sealed text, the
// key file behind it and the behaviour when either is unusable. SetUp points XDG_DATA_HOME into an
// empty temporary folder before the first call, so the key is made there, or a test puts its own
// file in place first. Both calls return 1 for success and 0 for failure and hand the text back
// through their second argument.
class Protection : public ::testing::Test {
 protected:
  // Each test runs in its own process, so the key is read from this folder on first use.
  void SetUp() override {
    dir_ = MakeTempDir("wyst-protect");
    ASSERT_FALSE(dir_.path.empty());
    setenv("XDG_DATA_HOME", (dir_.path + "/data").c_str(), 1);
  }
  void TearDown() override { RemoveTempDir(dir_); }
  TempDir dir_;
};

TEST_F(Protection, RoundTripAndPlainValues) {
  for (std::string secret : {std::string("hunter2"), std::string("pass word:with,all\x01 kinds"), std::string(300, 'x')}) {
    std::string sealed;
    ASSERT_EQ(Protect(secret, sealed), 1);
    EXPECT_TRUE(IsProtected(sealed));
    // The explicit length 7 takes the zero byte into the set of characters a sealed text must not
    // contain.
    EXPECT_EQ(sealed.find_first_of(std::string(":, =$%\0", 7)), std::string::npos) << sealed;
    for (char c : sealed) EXPECT_GT(static_cast<unsigned char>(c), 32u);
    std::string again;
    ASSERT_EQ(Protect(secret, again), 1);
    EXPECT_NE(again, sealed) << "every seal takes a fresh nonce";
    std::string opened;
    ASSERT_EQ(Unprotect(sealed, opened), 1);
    EXPECT_EQ(opened, secret);
  }
  std::string plain;
  // Text without the sealed prefix counts as a plain value and comes back unchanged with a result
  // of 1.
  EXPECT_EQ(Unprotect("old plain password", plain), 1);
  EXPECT_EQ(plain, "old plain password");
  std::string empty;
  EXPECT_EQ(Protect("", empty), 1);
  EXPECT_EQ(empty, "");
}

TEST_F(Protection, TamperedOrForeignSealsDoNotOpen) {
  std::string sealed;
  ASSERT_EQ(Protect("secret", sealed), 1);
  std::string changed = sealed;
  // Picks a letter that surely differs from the last one; always writing 'A' would leave a seal
  // that already ends in 'A' unchanged.
  changed.back() = changed.back() == 'A' ? 'B' : 'A';
  // Filled beforehand to show that a failed opening empties the output, so a caller can't mistake
  // an earlier text for the secret.
  std::string opened = "left over";
  EXPECT_EQ(Unprotect(changed, opened), 0);
  EXPECT_EQ(opened, "");
  EXPECT_EQ(Unprotect(std::string(kSealedPrefix) + "!!", opened), 0);
  // The prefix alone already marks a text as sealed, so with nothing behind it the call fails and
  // does not hand it back as a plain value.
  EXPECT_EQ(Unprotect(kSealedPrefix, opened), 0);
}

TEST_F(Protection, KeyFileIsPrivateAndOpensTheSealElsewhere) {
  std::string sealed;
  ASSERT_EQ(Protect("secret", sealed), 1);
  std::string folder = dir_.path + "/data/wyst";
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder + "/key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // An independent opening with the key file's bytes.
  std::string key = ReadWholeFile(folder + "/key");
  ASSERT_EQ(key.size(), crypto_secretbox_KEYBYTES);
  // Behind the prefix stands unpadded URL-safe base64 of the nonce followed by the box. For
  // "secret" that is 24 bytes of nonce, 16 of authentication tag and 6 of text, 46 in all.
  std::string text = sealed.substr(std::string(kSealedPrefix).size());
  unsigned char box[256];
  size_t length = 0;
  ASSERT_EQ(sodium_base642bin(box, sizeof box, text.data(), text.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_URLSAFE_NO_PADDING),
            0);
  unsigned char plain[256];
  ASSERT_EQ(crypto_secretbox_open_easy(plain, box + crypto_secretbox_NONCEBYTES, length - crypto_secretbox_NONCEBYTES,
                                       box, reinterpret_cast<const unsigned char*>(key.data())),
            0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES),
            "secret");
}

TEST_F(Protection, UnusableKeyIsNeverReplaced) {
  std::string folder = dir_.path + "/data/wyst";
  ASSERT_TRUE(MakeDirectories(folder.c_str()));
  // Five bytes can't be a secretbox key, which takes 32.
  ASSERT_TRUE(WriteWholeFile(folder + "/key", "short"));
  // Static, because the reporter is a lambda without captures and could not reach an ordinary
  // local variable.
  static std::vector<std::string> told;
  SetProtectionFailureReporter([](const char* problem) { told.push_back(problem); });
  std::string sealed;
  EXPECT_EQ(Protect("secret", sealed), 0);
  EXPECT_EQ(Protect("other", sealed), 0);
  std::string plain;
  EXPECT_EQ(Unprotect(std::string(kSealedPrefix) + "AAAA", plain), 0);
  SetProtectionFailureReporter(nullptr);
  // The file must keep its bytes: a new key written over it could not open anything sealed under
  // the old one.
  EXPECT_EQ(ReadWholeFile(folder + "/key"), "short");
  ASSERT_EQ(told.size(), 1u) << "an unusable key is told once, and never in silence";
  EXPECT_NE(told[0].find(folder + "/key"), std::string::npos) << told[0];
}
