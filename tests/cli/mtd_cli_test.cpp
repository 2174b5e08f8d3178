// plainledger-cli mtd ... end to end against the stand-in of HMRC's sandbox, on the sample books.
#include "mtd/stand_in.h"

#include "core/mtd/fraud_headers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class MtdCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(standin::Url().empty()) << "the stand-in of HMRC's sandbox did not start";
        vrn = standin::UniqueVrn();
        clientId = "cli-" + vrn + "-" + mtd::NewUuid().substr(0, 8);
        secret = "secret-" + mtd::NewUuid();
    }

    // The tool in the test's folder, on its books, with a configuration folder of its own and
    // no desktop keyring. input: standard input.
    std::string Command(const std::string& args, const std::string& input = "") {
        return "cd '" + home + "' && " + (input.empty() ? "" : "printf '%s\\n' '" + input + "' | ") +
               "env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR XDG_CONFIG_HOME='" + home +
               "/config' " + PL_CLI_PATH + " --home books " + args;
    }
    Result Run(const std::string& args, const std::string& input = "") {
        const std::string out = home + "/.out", err = home + "/.err";
        Result r;
        const int raw = std::system((Command(args, input) + " >'" + out + "' 2>'" + err + "'" +
                                     (input.empty() ? " </dev/null" : ""))
                                        .c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadWholeFile(out);
        r.err = ReadWholeFile(err);
        return r;
    }

    void SetUpFiling() {
        ASSERT_EQ(Run("import-qif '" + std::string(PL_SAMPLES_DIR) + "/vat-quarter.qif'").status,
                  0);
        Result c = Run("mtd config --environment " + standin::Url() + " --vrn " + vrn +
                       " --client-id " + clientId + " --redirect-port 0");
        ASSERT_EQ(c.status, 0) << c.err;
        c = Run("mtd config --client-secret-stdin", secret);
        ASSERT_EQ(c.status, 0) << c.err;
    }

    // "mtd sign-in --no-browser" with the test as the browser.
    void SignIn() {
        const std::string err = home + "/.signin";
        const std::string line = Command("mtd sign-in --no-browser") + " 2>'" + err + "'";
        std::thread tool([&] { signInStatus = std::system(line.c_str()); });
        std::string address;
        for (int i = 0; i < 200 && address.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string text = ReadWholeFile(err);
            const auto at = text.find("  http");
            if (at != std::string::npos)
                address = text.substr(at + 2, text.find('\n', at) - at - 2);
        }
        mtd::HttpResponse page;
        if (!address.empty()) {
            const mtd::HttpResponse hmrc = standin::Get(address);
            page = standin::Get(hmrc.Header("Location"));
        }
        tool.join();
        ASSERT_FALSE(address.empty()) << ReadWholeFile(err);
        EXPECT_EQ(page.status, 200);
        ASSERT_EQ(signInStatus, 0) << ReadWholeFile(err);
    }

    TempFolder temp;
    std::string home = temp.Path();
    std::string vrn, clientId, secret;
    int signInStatus = -1;
};

TEST_F(MtdCliTest, SettingsAreCheckedAndTheSecretNeverTakesAnArgument) {
    Result r = Run("mtd config --vrn 12345678");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plainledger-cli: The VAT registration number \"12345678\" is not nine "
                     "digits.\n");
    r = Run("mtd config --client-secret " + secret);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown option --client-secret for mtd"), std::string::npos) << r.err;
    r = Run("mtd config --environment http://example.com");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("plain http is only for this machine"), std::string::npos) << r.err;

    SetUpFiling();
    r = Run("mtd config");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("vrn\t" + vrn + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("client secret\tkept in " + home + "/config/plainledger/mtd-secrets.json"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(secret), std::string::npos);
    EXPECT_EQ(ReadWholeFile(home + "/config/plainledger/mtd.conf").find(secret),
              std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((home + "/config/plainledger/mtd-secrets.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Scenarios are for the sandbox only.
    ASSERT_EQ(Run("mtd config --environment production").status, 0);
    r = Run("mtd obligations --from 2024-01-01 --to 2024-03-31 --test-scenario NOT_FOUND");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("only in HMRC's sandbox"), std::string::npos);
}

TEST_F(MtdCliTest, FilesTheSampleQuarter) {
    SetUpFiling();
    Result r = Run("mtd obligations --from 2024-01-01 --to 2024-03-31");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Sign in to HMRC first"), std::string::npos) << r.err;
    SignIn();

    r = Run("mtd obligations --from 2024-01-01 --to 2024-03-31");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2024-01-01\t2024-03-31\t2024-05-07\tO\t24A1\t\n");

    r = Run("mtd submit --from 2024-01-01 --to 2024-03-31 --period-key 24A1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Give --declare to make HMRC's declaration: \"When you submit this VAT "
                         "information you are making a legal declaration"),
              std::string::npos)
        << r.err;
    r = Run("mtd submit --from 2024-01-01 --to 2024-03-31 --period-key 24A2 --declare");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has the period key 24A1, not 24A2."), std::string::npos) << r.err;

    r = Run("mtd submit --from 2024-01-01 --to 2024-03-31 --period-key 24A1 --declare");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("HMRC received the VAT return."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Box 5 (net VAT)     894.50"), std::string::npos) << r.out;
    std::vector<std::string> receipts;
    for (const auto& e : fs::directory_iterator(home + "/books/Reports"))
        if (e.path().string().find("_receipt.json") != std::string::npos)
            receipts.push_back(e.path().string());
    ASSERT_EQ(receipts.size(), 1u);
    const auto receipt = nlohmann::json::parse(ReadWholeFile(receipts[0]));
    EXPECT_EQ(receipt["periodKey"], "24A1");
    EXPECT_EQ(receipt["return"]["totalValueSalesExVAT"], "5300");
    std::string copy = receipts[0];
    copy.replace(copy.find("_receipt.json"), 13, ".json");
    EXPECT_NE(ReadWholeFile(copy).find("\"netVatDue\": 894.50,"), std::string::npos);

    // Filed once: a second run finds HMRC holding this very return.
    r = Run("mtd submit --from 2024-01-01 --to 2024-03-31 --period-key 24A1 --declare");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("HMRC already held this VAT return; it was not filed again."),
              std::string::npos);
    r = Run("mtd return 24A1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\t1060.00\n2\t0.00\n3\t1060.00\n4\t165.50\n5\t894.50\n6\t5300\n7\t3302\n"
                     "8\t0\n9\t0\n");
    EXPECT_EQ(
        nlohmann::json::parse(standin::Stats(clientId, vrn))["vrn"]["returnsStored"], 1);

    // The tokens are in the store only.
    const auto store =
        nlohmann::json::parse(ReadWholeFile(home + "/config/plainledger/mtd-secrets.json"));
    std::vector<std::string> secrets = {secret};
    for (const auto& e : store["entries"])
        if (e["kind"] == "tokens") {
            const auto t = nlohmann::json::parse(e["value"].get<std::string>());
            secrets.push_back(t["access_token"]);
            secrets.push_back(t["refresh_token"]);
        }
    ASSERT_EQ(secrets.size(), 3u);
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        if (!e.is_regular_file() || e.path().filename() == "mtd-secrets.json") continue;
        const std::string text = ReadWholeFile(e.path().string());
        for (const std::string& s : secrets)
            EXPECT_EQ(text.find(s), std::string::npos) << e.path();
    }
    ASSERT_EQ(Run("mtd sign-out").status, 0);
    EXPECT_NE(Run("mtd config").out.find("signed in\tno"), std::string::npos);
}

} // namespace
