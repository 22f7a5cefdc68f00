// The main of every test program: each selected case runs in a process of
// its own, as under CTest, so the system's module globals start fresh in
// every case however the program is run (--gtest_repeat, --gtest_shuffle,
// a plain run). A run that selects one case — CTest's, or a debugger's with
// --gtest_filter — stays in this process, and so does the listing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Set in a case's own process, so it runs the case instead of sending it on.
constexpr char kOneCaseMark[] = "VELCORA_TEST_ONE_CASE";

// The flags this main takes over from the test library: the children get one
// case each, in the order this main chose.
bool is_selection_flag(const char* arg) {
    for (const char* flag : {"--gtest_filter", "--gtest_repeat", "--gtest_shuffle", "--gtest_random_seed"}) {
        if (std::strncmp(arg, flag, std::strlen(flag)) == 0) return true;
    }
    return false;
}

std::string without_comment(std::string line) {
    const size_t comment = line.find("  #");
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
    return line;
}

// This program's file: what a child process runs.
std::string own_program() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

// The full names of the cases the filter selects, as the program itself
// lists them ("Suite." lines, then "  Case" lines).
std::vector<std::string> selected_cases(const std::string& program, const std::string& filter) {
    std::vector<std::string> cases;
    const std::string command = "'" + program + "' --gtest_list_tests '--gtest_filter=" + filter + "'";
    FILE* listing = popen(command.c_str(), "r");
    if (listing == nullptr) return cases;
    std::string suite;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, listing) != nullptr) {
        const std::string line = without_comment(buffer);
        if (line.empty()) continue;
        if (line[0] != ' ') {
            suite = line;
        } else {
            cases.push_back(suite + line.substr(line.find_first_not_of(' ')));
        }
    }
    pclose(listing);
    return cases;
}

// Runs one case in a child process of this program; true when it passed.
bool run_apart(const std::string& program, const std::string& name, const std::vector<std::string>& passed_on) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv(kOneCaseMark, "1", 1);
        std::vector<std::string> args = {program, "--gtest_filter=" + name};
        args.insert(args.end(), passed_on.begin(), passed_on.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> passed_on;
    for (int i = 1; i < argc; ++i) {
        if (!is_selection_flag(argv[i])) passed_on.emplace_back(argv[i]);
    }
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests) || std::getenv(kOneCaseMark) != nullptr) return RUN_ALL_TESTS();
    const std::string program = own_program();
    std::vector<std::string> cases = selected_cases(program, GTEST_FLAG_GET(filter));
    if (cases.size() <= 1) return RUN_ALL_TESTS();

    std::mt19937 order{unsigned(GTEST_FLAG_GET(random_seed))};
    std::vector<std::string> failed;
    int passed = 0;
    const int repeats = GTEST_FLAG_GET(repeat);
    for (int round = 0; repeats < 0 || round < repeats; ++round) {
        if (GTEST_FLAG_GET(shuffle)) std::shuffle(cases.begin(), cases.end(), order);
        for (const std::string& name : cases) {
            if (run_apart(program, name, passed_on)) {
                ++passed;
            } else {
                failed.push_back(name);
            }
        }
    }
    for (const std::string& name : failed) std::printf("FAILED: %s\n", name.c_str());
    std::printf("%d passed, %zu failed\n", passed, failed.size());
    return failed.empty() ? 0 : 1;
}
