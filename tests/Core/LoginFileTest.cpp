/*
 * Checks that writing a login message yields an owner-only file that parses back to the same
 * fields, and that a refused write leaves the earlier content untouched.
 */
#include "Core/LoginFile.h"
#include "Core/core.pb.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class LoginFile : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = testing::TempDir() + "login-" + std::to_string(::getpid());
        ::mkdir(mFolder.c_str(), 0700);
        // No separator is added, so the constant must bring its own for the file to land inside
        // the folder.
        mPath = mFolder + core::kLoginFileName;
        mLogin.set_email("user@example.org");
        mLogin.set_addressid("42");
    }
    void TearDown() override
    {
        std::remove(mPath.c_str());
        ::chmod(mFolder.c_str(), 0700);
        ::rmdir(mFolder.c_str());
    }
    mode_t mode() const
    {
        struct stat info = {};
        EXPECT_EQ(::stat(mPath.c_str(), &info), 0);
        // Drops the file type bits: 0100600 becomes 0600.
        return info.st_mode & 07777;
    }

    std::string mFolder;
    std::string mPath;
    proto::core::FabZatLogin mLogin;
};
} // namespace

TEST_F(LoginFile, IsReadableByItsOwnerOnlyWhateverTheUmaskAndTheOldFile)
{
    { std::ofstream(mPath) << "old"; }
    ::chmod(mPath.c_str(), 0644);
    // With no bits masked, the mode comes from the writer alone; it is restored before the
    // assertions, which may leave the test early.
    const mode_t previous = ::umask(0);
    const bool written = core::writeLoginFile(mPath, mLogin);
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(mode(), mode_t(0600));

    std::string bytes;
    ASSERT_TRUE(testsupport::readFile(mPath, bytes));
    proto::core::FabZatLogin back;
    ASSERT_TRUE(back.ParseFromString(bytes));
    EXPECT_EQ(back.email(), "user@example.org");
    EXPECT_FALSE(back.has_password());
    EXPECT_EQ(back.addressid(), "42");
}

TEST_F(LoginFile, AFailedWriteKeepsTheOldFile)
{
    { std::ofstream(mPath) << "old"; }
    proto::core::FabZatLogin withoutEmail;
    withoutEmail.set_password("secret");
    EXPECT_FALSE(core::writeLoginFile(mPath, withoutEmail)); // could never be read back

    if (::geteuid() != 0) // root writes into read-only folders
    {
        ::chmod(mFolder.c_str(), 0500);
        // Mode 0500 forbids new entries, yet the old file itself stays writable, so overwriting it
        // in place would succeed and fail this check.
        EXPECT_FALSE(core::writeLoginFile(mPath, mLogin));
        ::chmod(mFolder.c_str(), 0700);
    }
    std::string bytes;
    ASSERT_TRUE(testsupport::readFile(mPath, bytes));
    EXPECT_EQ(bytes, "old");
    EXPECT_FALSE(core::writeLoginFile(mFolder + "/missing" + core::kLoginFileName, mLogin));
}
