#include "mtd_commands.h"

#include "core/mtd/mtd_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace cli {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kMtdUsage =
    "Usage: plainledger-cli [--home DIR] mtd SUBCOMMAND [OPTIONS]\n"
    "Files the VAT return with HMRC under Making Tax Digital, as DADOzuvide's window does.\n"
    "\n"
    "  mtd config [--environment sandbox|production|URL] [--vrn NNNNNNNNN]\n"
    "             [--client-id ID] [--client-secret-stdin] [--redirect-port PORT]\n"
    "        shows or changes the filing settings; the client secret is read from standard\n"
    "        input (never from the command line) and kept with the tokens\n"
    "  mtd sign-in [--no-browser]\n"
    "        gives this program HMRC's authority: opens HMRC's sign-in in the browser and\n"
    "        waits for its answer on http://localhost:PORT/callback\n"
    "  mtd sign-out                  forgets the authority held\n"
    "  mtd obligations --from DATE --to DATE [--status O|F]\n"
    "        lists HMRC's VAT obligations: start, end, due, status, period key, received\n"
    "  mtd submit --from DATE --to DATE --period-key KEY --declare\n"
    "        files the VAT return of the books for the period against HMRC's open obligation\n"
    "        with that period key; --declare makes HMRC's declaration:\n"
    "        \"When you submit this VAT information you are making a legal declaration that\n"
    "        the information is true and complete. A false declaration can result in\n"
    "        prosecution.\"\n"
    "        The return is kept in the Reports folder, HMRC's receipt beside it.\n"
    "  mtd return KEY                prints the return HMRC holds for a period key\n"
    "  mtd check-headers             HMRC's check of the fraud prevention headers (sandbox)\n"
    "\n"
    "--test-scenario NAME sends HMRC's Gov-Test-Scenario (sandbox and stand-in only).\n"
    "Settings live in $XDG_CONFIG_HOME/plainledger/mtd.conf (~/.config/plainledger); see\n"
    "docs/vat-filing.md. Exit status: 0 done, 1 HMRC or the settings refused (the sentence is on\n"
    "standard error), 2 bad usage.\n";

int Usage(const std::string& message) {
    std::cerr << "plainledger-cli: " << message << "\n"
              << "Try 'plainledger-cli mtd --help'.\n";
    return kUsage;
}

int Failed(const std::string& message) {
    std::cerr << "plainledger-cli: " << message << "\n";
    return kFailed;
}

int Result(const mtd::Outcome& o) {
    if (o.ok()) return kOk;
    return Failed(o.message);
}

std::string Option(const std::map<std::string, std::string>& options, const std::string& name) {
    const auto it = options.find(name);
    return it == options.end() ? "" : it->second;
}

// The options a subcommand takes; any other is refused.
bool OnlyOptions(const std::map<std::string, std::string>& options,
                 std::vector<std::string> allowed, const std::string& sub, std::string* why) {
    allowed.push_back("--test-scenario");
    for (const auto& [name, value] : options)
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            *why = "mtd " + sub + " does not take " + name;
            return false;
        }
    return true;
}

bool Period(const std::map<std::string, std::string>& options, std::string* from,
            std::string* to, std::string* why) {
    *from = Option(options, "--from");
    *to = Option(options, "--to");
    if (from->empty() || to->empty()) {
        *why = "give the period with --from YYYY-MM-DD --to YYYY-MM-DD";
        return false;
    }
    for (const std::string* d : {from, to})
        if (!mtd::IsIsoDate(*d)) {
            *why = "not a date (YYYY-MM-DD): " + *d;
            return false;
        }
    if (*to < *from) {
        *why = "--to lies before --from";
        return false;
    }
    return true;
}

// A line from standard input, not echoed when it is a terminal.
std::string ReadSecret() {
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << "Client secret: " << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The desktop's browser (xdg-open), started without a shell.
bool OpenBrowser(const std::string& address) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string url = address;
    char* argv[] = {program.data(), url.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Config(mtd::MtdSession& s, const std::map<std::string, std::string>& options) {
    std::string why;
    if (!OnlyOptions(options,
                     {"--environment", "--vrn", "--client-id", "--redirect-port",
                      "--client-secret-stdin"},
                     "config", &why))
        return Usage(why);
    mtd::MtdSettings changed = s.settings;
    if (options.count("--environment")) {
        changed.environment = Option(options, "--environment");
        const std::string wrong = mtd::CheckEnvironment(changed.environment);
        if (!wrong.empty()) return Failed(wrong);
    }
    if (options.count("--vrn")) {
        changed.vrn = Option(options, "--vrn");
        if (!mtd::ValidVrn(changed.vrn))
            return Failed("The VAT registration number \"" + changed.vrn +
                          "\" is not nine digits.");
    }
    if (options.count("--client-id")) changed.clientId = Option(options, "--client-id");
    if (options.count("--redirect-port")) {
        const std::string p = Option(options, "--redirect-port");
        char* end = nullptr;
        const long port = std::strtol(p.c_str(), &end, 10);
        // 0 takes any free port: only the stand-in, which checks no registration, can use it.
        if (p.empty() || *end || port < 0 || port > 65535)
            return Failed("The redirect port \"" + p + "\" is not a port (1 to 65535).");
        changed.redirectPort = static_cast<int>(port);
    }
    std::string error;
    const bool changing = options.size() > (options.count("--client-secret-stdin") ? 1u : 0u);
    if (changing && !s.Apply(changed, &error)) return Failed(error);
    if (options.count("--client-secret-stdin")) {
        if (s.settings.clientId.empty()) return Failed("Set the client ID (--client-id) first.");
        const std::string secret = ReadSecret();
        if (secret.empty()) return Failed("No client secret was given on standard input.");
        if (!s.SetClientSecret(secret, &error)) return Failed(error);
    }
    if (!options.empty()) return kOk;

    const mtd::MtdSettings& c = s.settings;
    std::string kept;
    const bool haveSecret =
        s.store->Get({"client-secret", c.ApiBase(), c.clientId}, &kept, &error) && !kept.empty();
    std::cout << "environment\t" << c.environment << " (" << c.ApiBase() << ")\n"
              << "vrn\t" << c.vrn << "\n"
              << "client id\t" << c.clientId << "\n"
              << "client secret\t" << (haveSecret ? "kept in " + s.store->Where() : "not set")
              << "\n"
              << "redirect\t" << c.RedirectUri(c.redirectPort) << "\n"
              << "signed in\t" << (s.client->HasAuthority() ? "yes" : "no") << "\n";
    const std::string missing = mtd::MissingSettings(c, haveSecret);
    if (!missing.empty()) std::cerr << missing << "\n";
    return kOk;
}

int SignIn(mtd::MtdSession& s, const std::map<std::string, std::string>& options) {
    std::string why;
    if (!OnlyOptions(options, {"--no-browser"}, "sign-in", &why)) return Usage(why);
    const bool browser = !options.count("--no-browser");
    const mtd::Outcome o = s.client->SignIn(
        [&](const std::string& address) {
            std::cerr << "Sign in to HMRC in your browser at:\n  " << address << "\n"
                      << std::flush;
            if (browser && !OpenBrowser(address))
                std::cerr << "(no browser could be started: open the address yourself)\n";
            return true;
        },
        nullptr);
    if (!o.ok()) return Failed(o.message);
    std::cerr << "Signed in: this program may file VAT returns for VRN " << s.settings.vrn
              << ". The authority is kept in " << s.store->Where() << ".\n";
    return kOk;
}

int Obligations(mtd::MtdSession& s, const std::map<std::string, std::string>& options) {
    std::string why, from, to;
    if (!OnlyOptions(options, {"--from", "--to", "--status"}, "obligations", &why) ||
        !Period(options, &from, &to, &why))
        return Usage(why);
    const std::string status = Option(options, "--status");
    if (!status.empty() && status != "O" && status != "F")
        return Usage("--status is O (open) or F (fulfilled)");
    std::vector<mtd::Obligation> all;
    const mtd::Outcome o = s.client->Obligations(from, to, status, &all);
    if (!o.ok()) return Failed(o.message);
    for (const mtd::Obligation& ob : all)
        std::cout << ob.start << '\t' << ob.end << '\t' << ob.due << '\t' << ob.status << '\t'
                  << ob.periodKey << '\t' << ob.received << '\n';
    return std::cout.flush() ? kOk : kFailed;
}

int Submit(mtd::MtdSession& s, const std::map<std::string, std::string>& options,
           const BoxesFromBooks& books) {
    std::string why, from, to;
    if (!OnlyOptions(options, {"--from", "--to", "--period-key", "--declare"}, "submit", &why) ||
        !Period(options, &from, &to, &why))
        return Usage(why);
    const std::string key = Option(options, "--period-key");
    if (key.empty())
        return Usage("give --period-key KEY, as \"mtd obligations\" lists it for the period");
    if (!options.count("--declare"))
        return Failed(std::string("Give --declare to make HMRC's declaration: \"") +
                      mtd::kDeclaration + "\"");
    const mtd::Outcome ready = s.client->CheckSetUp();
    if (!ready.ok()) return Failed(ready.message);

    std::vector<std::string> words;
    std::string reports;
    if (!books(from, to, &words, &reports)) return kFailed;
    const auto handOff = mtd::ParseHandOff(words, &why);
    if (!handOff) return Failed("the books' VAT return cannot be filed: " + why);
    std::string copy, error;
    if (!mtd::KeepReturnCopy(reports, handOff->boxes, &copy, &error)) return Failed(error);
    std::cerr << "VAT return kept in " << copy << "\n";

    mtd::Receipt receipt;
    std::vector<mtd::Obligation> all;
    const mtd::Outcome o =
        mtd::FileForPeriod(*s.client, handOff->boxes, from, to, true, &receipt, &all, key);
    if (!o.ok()) return Failed(o.message);
    const std::string path = mtd::ReceiptPathFor(copy);
    std::cout << mtd::ReceiptText(receipt) << std::flush;
    if (!mtd::WriteReceipt(path, receipt, &error))
        return Failed("Filed, but the receipt could not be kept: " + error);
    std::cerr << "HMRC's receipt kept in " << path << "\n";
    return kOk;
}

int Return(mtd::MtdSession& s, const std::string& key,
           const std::map<std::string, std::string>& options) {
    std::string why;
    if (!OnlyOptions(options, {}, "return", &why)) return Usage(why);
    mtd::VatReturn r;
    const mtd::Outcome o = s.client->ViewReturn(key, &r);
    if (!o.ok()) return Failed(o.message);
    std::cout << "1\t" << mtd::PoundsText(r.box1) << "\n2\t" << mtd::PoundsText(r.box2)
              << "\n3\t" << mtd::PoundsText(r.box3) << "\n4\t" << mtd::PoundsText(r.box4)
              << "\n5\t" << mtd::PoundsText(r.box5) << "\n6\t" << r.box6 << "\n7\t" << r.box7
              << "\n8\t" << r.box8 << "\n9\t" << r.box9 << "\n";
    return std::cout.flush() ? kOk : kFailed;
}

int CheckHeaders(mtd::MtdSession& s, const std::map<std::string, std::string>& options) {
    std::string why;
    if (!OnlyOptions(options, {}, "check-headers", &why)) return Usage(why);
    std::string body;
    const mtd::Outcome o = s.client->ValidateFraudHeaders(&body);
    if (!o.ok()) return Failed(o.message);
    std::cout << body << (body.empty() || body.back() != '\n' ? "\n" : "");
    return body.find("\"INVALID_HEADERS\"") == std::string::npos ? kOk : kFailed;
}

} // namespace

const std::vector<std::string>& MtdOptions() {
    static const std::vector<std::string> options = {
        "--environment", "--vrn",    "--client-id",  "--redirect-port", "--from",
        "--to",          "--status", "--period-key", "--test-scenario"};
    return options;
}
const std::vector<std::string>& MtdFlags() {
    static const std::vector<std::string> flags = {"--declare", "--no-browser",
                                                   "--client-secret-stdin"};
    return flags;
}
const char* const kMtdSummary =
    "  mtd SUBCOMMAND ...            file the VAT return with HMRC (Making Tax Digital):\n"
    "                                config, sign-in, sign-out, obligations, submit, return\n";
const char* const kMtdHelp = kMtdUsage;

int RunMtd(const std::vector<std::string>& positional,
           const std::map<std::string, std::string>& options, const BoxesFromBooks& books) {
    // Tokens are in this process's memory: no core file may carry them off.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);

    const std::string sub = positional.empty() ? "" : positional[0];
    const std::size_t want = sub == "return" ? 2 : 1;
    if (positional.size() != want)
        return Usage(sub.empty() ? "mtd needs a subcommand"
                                 : "mtd " + sub + " takes " + std::to_string(want - 1) +
                                       " argument" + (want == 2 ? "" : "s"));
    static const char* const kSubs[] = {"config",     "sign-in", "sign-out",     "obligations",
                                        "submit",     "return",  "check-headers"};
    if (std::find(std::begin(kSubs), std::end(kSubs), sub) == std::end(kSubs))
        return Usage("unknown mtd subcommand " + sub);

    mtd::MtdSession s;
    std::string error;
    if (!s.Open(&error)) return Failed(error);
    const std::string scenario = Option(options, "--test-scenario");
    if (!scenario.empty()) {
        if (s.settings.IsProduction())
            return Failed("Gov-Test-Scenario exists only in HMRC's sandbox, not in production.");
        s.client->SetTestScenario(scenario);
    }
    if (sub == "config") return Config(s, options);
    if (sub == "sign-out") {
        std::string why;
        if (!OnlyOptions(options, {}, "sign-out", &why)) return Usage(why);
        return Result(s.client->SignOut());
    }
    if (sub == "sign-in") return SignIn(s, options);
    if (sub == "obligations") return Obligations(s, options);
    if (sub == "submit") return Submit(s, options, books);
    if (sub == "return") return Return(s, positional[1], options);
    return CheckHeaders(s, options);
}

} // namespace cli
