// The whole build and the bank files.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fabrello::image::test {
namespace {

// One EnOcean device entry. writeAll writes it twice, and AShorterBuild later writes it once to
// compare bank sizes.
const char* kDevice =
    "<Device Id=\"25342404\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
    "CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\"><UnidirectionalList><RorgFuncType RorgNum=\"165\" FuncNum=\"2\" "
    "TypeNum=\"5\"><VariablesList><Variable CaseInd=\"0\" Data=\"Temperature\" BitOffs=\"16\" BitSize=\"8\" "
    "Position=\"10\" BitStart=\"0\"/></VariablesList></RorgFuncType></UnidirectionalList><SmartACKList/>"
    "<Remote/></Device>";

// Fills the Par_Gen file, two topic rows (the second with only Topic, QoS and an empty Mnemonic)
// and two copies of the device, so each bank has project content.
void writeAll(Project& p)
{
    p.ParGen("<MQTT_Server_URL>broker.local</MQTT_Server_URL><Ethernet_IP1>10</Ethernet_IP1>");
    p.Topics("<row Topic=\"plant/temp\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"1\" "
             "Position=\"10\" Template=\"$VALUE$\" OnChange=\"Y\" Mnemonic=\"Temperature\"/>",
             "<row Topic=\"plant/set\" QoS=\"1\" Mnemonic=\"\"/>");
    p.EnOcean(std::string(kDevice) + kDevice);
}

TEST(Build, WithoutProjectFilesTheThreeFilesHaveTheirMinimalSizes)
{
    Project p;
    p.Build().Write_Bank_Files(p.ws);
    EXPECT_EQ(p.Bank_File_Bytes(1).size(), 2048u);
    // With no project files, bank 2 is exactly the eight bytes that Bytes() builds here, and banks
    // 1 and 3 keep their fixed minimum sizes.
    EXPECT_EQ(p.Bank_File_Bytes(2), Bytes().u32(0).u32(0xA0008).str());
    EXPECT_EQ(p.Bank_File_Bytes(3).size(), 174u);
}

TEST(Build, FilesHoldExactlyTheUsedBytesOfTheBanks)
{
    Project p;
    writeAll(p);
    DeviceImage& image = p.Build();
    image.Write_Bank_Files(p.ws);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(p.Bank_File_Bytes(n), std::string(image.Bank_Bytes(n))) << n;
    // Bank 2 used size traced: 8 base bytes plus 140 for each of the two devices gives 288.
    EXPECT_EQ(image.Used(2), 8u + 2 * 140u);
}

TEST(Build, TwoBuildsInARowGiveByteIdenticalFiles)
{
    Project p;
    writeAll(p);
    p.Build().Write_Bank_Files(p.ws);
    std::string first[3] = {p.Bank_File_Bytes(1), p.Bank_File_Bytes(2), p.Bank_File_Bytes(3)};
    // A second image object and the same object again: nothing of a run survives.
    p.image.reset();
    p.Build().Write_Bank_Files(p.ws);
    p.Build().Write_Bank_Files(p.ws);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(p.Bank_File_Bytes(n), first[n - 1]) << n;
}

TEST(Build, AShorterBuildReplacesTheLongerFiles)
{
    Project p;
    writeAll(p);
    p.Build().Write_Bank_Files(p.ws);
    ASSERT_EQ(p.Bank_File_Bytes(2).size(), 8u + 2 * 140u);
    // One device instead of two, and no set-topic file, so bank 2 shrinks to 8 + 140 and bank 3
    // ends 13 bytes above the empty-project size.
    p.EnOcean(kDevice);
    std::filesystem::remove(p.ws.MQTT_Set_Topic_File);
    p.Build().Write_Bank_Files(p.ws);
    EXPECT_EQ(p.Bank_File_Bytes(2).size(), 8u + 140u);
    EXPECT_EQ(p.Bank_File_Bytes(3).size(), 174u + 13u);
    // The shorter bank is the one a fresh build gives, not a longer file patched in place.
    Project fresh;
    fresh.ParGen("<MQTT_Server_URL>broker.local</MQTT_Server_URL><Ethernet_IP1>10</Ethernet_IP1>");
    fresh.EnOcean(kDevice);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(p.Bank_File_Bytes(n), std::string(fresh.Build().Bank_Bytes(n))) << n;
}

TEST(Build, AFailingBuildLeavesThePreviousBankFilesUntouched)
{
    Project p;
    writeAll(p);
    p.Build().Write_Bank_Files(p.ws);
    std::string before[3] = {p.Bank_File_Bytes(1), p.Bank_File_Bytes(2), p.Bank_File_Bytes(3)};

    // Malformed EnOcean.xml: the build stops, and the image refuses to be written.
    fabrello::test::Write_All(p.ws.EnOcean_File, "<EnOcean><DevicesList><Device/></DevicesList></EnOcean>");
    EXPECT_THROW(p.Build(), Error);
    // After a failed Build, the image refuses Write_Bank_Files, so stale or half-built banks
    // cannot reach disk.
    EXPECT_THROW(p.image->Write_Bank_Files(p.ws), Error);
    // Content too big for bank 3: refused before anything is written.
    p.EnOcean(kDevice);
    // A 140000-byte key is more than bank 3 can hold, so Build fails on the size before any write.
    p.ParGen("<TLS_Client_Auth_Key>" + std::string(140000, 'K') + "</TLS_Client_Auth_Key>");
    EXPECT_THROW(p.Build(), Error);
    EXPECT_THROW(p.image->Write_Bank_Files(p.ws), Error);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(p.Bank_File_Bytes(n), before[n - 1]) << n;
    // Every entry left in bin must start with "bank", so no temporary file survives the failed
    // attempts.
    for (const auto& entry : std::filesystem::directory_iterator(p.Dir() / "bin"))
        EXPECT_TRUE(entry.path().filename().string().rfind("bank", 0) == 0) << entry.path();
}

TEST(Build, AMissingBinFolderIsCreated)
{
    Project p;
    std::filesystem::remove(p.Dir() / "bin");
    p.Build().Write_Bank_Files(p.ws);
    EXPECT_EQ(p.Bank_File_Bytes(1).size(), 2048u);
}

TEST(Build, BankFilesThatCannotBeWrittenAreAnErrorAndNoFileChanges)
{
    Project p;
    p.Build().Write_Bank_Files(p.ws);
    std::string before[3] = {p.Bank_File_Bytes(1), p.Bank_File_Bytes(2), p.Bank_File_Bytes(3)};
    writeAll(p);
    p.Build();
    {
        fabrello::test::FileSizeLimit small(1000); // bank 1 (2048 bytes) cannot be written
        EXPECT_THROW(p.image->Write_Bank_Files(p.ws), Error);
    }
    // Banks 1 and 2 are written, bank 3 (over 3000 bytes) is not: still no file
    // may change, so the updater never meets a mix of old and new banks.
    p.ParGen("<MQTT_Server_URL>" + std::string(3000, 'x') + "</MQTT_Server_URL>");
    p.Build();
    {
        fabrello::test::FileSizeLimit small(2100);
        EXPECT_THROW(p.image->Write_Bank_Files(p.ws), Error);
    }
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(p.Bank_File_Bytes(n) == before[n - 1]) << "bank " << n << " changed";
    for (const auto& entry : std::filesystem::directory_iterator(p.Dir() / "bin"))
        EXPECT_TRUE(entry.path().filename().string().rfind("bank", 0) == 0) << "left behind: " << entry.path();
}

TEST(Build, AFolderInTheWayOfTheLastBankChangesNoFile)
{
    Project p;
    p.Build().Write_Bank_Files(p.ws);
    std::string before[2] = {p.Bank_File_Bytes(1), p.Bank_File_Bytes(2)};
    // Replacing bank3.bin with a non-empty directory makes the last write fail after banks 1 and 2
    // could already be prepared. The error must name bank3.bin, and the first two banks must keep
    // their bytes.
    std::filesystem::remove(Bank_File(p.Dir(), 3));
    std::filesystem::create_directories(Bank_File(p.Dir(), 3) / "inside");
    writeAll(p);
    p.Build();
    try {
        p.image->Write_Bank_Files(p.ws);
        FAIL() << "the bank files were reported written";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bank3.bin"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(p.Bank_File_Bytes(1) == before[0]);
    EXPECT_TRUE(p.Bank_File_Bytes(2) == before[1]);
}

// Banks 2 and 3 carry the EnOcean security keys, the MQTT password and the
// TLS key; bank 1 only addresses.
TEST(Build, BanksHoldingSecretsAreReadableByTheirOwnerOnly)
{
    Project p;
    p.Build().Write_Bank_Files(p.ws);
    for (int n = 2; n <= 3; ++n)
        ::chmod(Bank_File(p.Dir(), n).c_str(), 0644); // as an older version wrote them
    p.Build().Write_Bank_Files(p.ws);
    // umask can only be read by setting it, so the old mask is restored right away. Bank 1 gets
    // the default 0666 minus the mask, while banks 2 and 3 end up 0600 even though they were 0644
    // beforehand.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat st{};
    ::stat(Bank_File(p.Dir(), 1).c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    for (int n = 2; n <= 3; ++n) {
        ::stat(Bank_File(p.Dir(), n).c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "bank " << n;
    }
}

TEST(Build, ABinPathThatIsAFileIsAnError)
{
    Project p;
    // A regular file named bin stands where the folder should be. The write must fail with an
    // error mentioning bin and must leave that file's contents untouched.
    std::filesystem::remove(p.Dir() / "bin");
    fabrello::test::Write_All(p.Dir() / "bin", "not a folder");
    p.Build();
    try {
        p.image->Write_Bank_Files(p.ws);
        FAIL() << "the bank files were reported written";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bin"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fabrello::test::Read_All(p.Dir() / "bin"), "not a folder");
}

} // namespace
} // namespace fabrello::image::test
