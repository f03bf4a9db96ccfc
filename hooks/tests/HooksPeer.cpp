// wisphooks_peer: stands in for the remote-desktop server. It loads WispHooks
// and answers each line of standard input, an export's name and its numeric
// arguments, with the export's result on a line of standard output.
// "Prompts" answers the prompts the library asked for, "text|caption;..."
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "wisphooks/WispHooks.h"

namespace {

std::string g_prompts;

void Prompt(const char* text, const char* caption) {
    g_prompts += std::string(text) + "|" + caption + ";";
}

}  // namespace

int main() {
    SetWispHooksPrompter(Prompt);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        std::vector<uint32_t> a;
        for (std::string word; in >> word;) a.push_back(uint32_t(std::strtoll(word.c_str(), nullptr, 0)));
        a.resize(4, 0);
        const int32_t on = int32_t(a[1]);
        std::string answer;
        if (name == "SetHook")
            answer = std::to_string(SetHook(a[0], a[1], a[2], a[3]));
        else if (name == "UnSetHook")
            answer = std::to_string(UnSetHook(a[0]));
        else if (name == "SetKeyboardFilterHook")
            answer = std::to_string(SetKeyboardFilterHook(int32_t(a[0])));
        else if (name == "SetMouseFilterHook")
            answer = std::to_string(SetMouseFilterHook(int32_t(a[0])));
        else if (name == "SetKeyboardPriorityLLHook")
            answer = std::to_string(SetKeyboardPriorityLLHook(a[0], on, a[2]));
        else if (name == "SetMousePriorityLLHook")
            answer = std::to_string(SetMousePriorityLLHook(a[0], on, a[2]));
        else if (name == "SetKeyboardPriorityHook")
            answer = std::to_string(SetKeyboardPriorityHook(a[0], on, a[2]));
        else if (name == "SetMousePriorityHook")
            answer = std::to_string(SetMousePriorityHook(a[0], on, a[2]));
        else if (name == "StartMouseShowHook")
            answer = std::to_string(StartMouseShowHook(int32_t(a[0])));
        else if (name == "TimeOfNoMouse")
            answer = std::to_string(TimeOfNoMouse());
        else if (name == "Prompts")
            answer = g_prompts;
        else if (name == "Exit")
            return 0;
        else
            answer = "unknown " + name;
        std::cout << answer << std::endl;
    }
    return 0;
}
