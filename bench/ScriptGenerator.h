// A deterministic generator of realistic ES5 source for the engine's benchmarks:
// top-level functions with parameters and "var"s, nested functions, strings,
// regular expressions, comments and object literals.
#pragma once

#include <cstdint>
#include <string>

// Builds benchmark input by drawing numbers from a seeded linear congruential sequence and letting
// them choose the shape of each function it appends. The sequence runs on across calls, so a
// second Generate on one object gives different text, though function numbering restarts at 0.
// Adding, removing or reordering a draw changes all text after it.
class ScriptGenerator {
public:
    explicit ScriptGenerator(std::uint32_t seed = 12345) : m_state(seed) {}

    // Source text of at least targetBytes bytes, ending after a complete function.
    std::string Generate(size_t targetBytes) {
        std::string out;
        // The loop overshoots the target by at most one function, so the spare room avoids a late
        // reallocation.
        out.reserve(targetBytes + 4096);
        out += "/* Generated library for benchmarks */\n";
        // A target no longer than the header comment yields no function at all.
        int n = 0;
        while (out.size() < targetBytes) AppendFunction(out, n++);
        return out;
    }

private:
    std::uint32_t Next() {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so they are dropped; the 24
        // bits left fit an int.
        return m_state >> 8;
    }
    // n must be positive: zero would divide by zero. Results run from 0 to n - 1.
    int Pick(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

    std::string Name(const char* stem, int i) { return std::string(stem) + std::to_string(i); }

    void AppendFunction(std::string& out, int n) {
        static const char* const kParams[] = {"element", "options", "callback", "value", "index", "context"};
        static const char* const kVars[] = {"result", "count", "buffer", "item", "total", "node", "text"};
        const int params = 1 + Pick(4);
        // Gives 2 to 5 variables. The minimum keeps kVars[0] and kVars[1] declared, which the body
        // below uses unconditionally.
        const int vars = 2 + Pick(4);
        out += "// Handles part " + std::to_string(n) + " of the widget\n";
        out += "function " + Name("widgetPart", n) + "(";
        // With params 3 this writes "element, options, callback".
        for (int p = 0; p < params; ++p) out += std::string(p ? ", " : "") + kParams[p];
        out += ") {\n";
        for (int v = 0; v < vars; ++v) {
            out += "    var " + std::string(kVars[v]) + " = ";
            switch (Pick(5)) {
            case 0: out += "\"text with spaces, number " + std::to_string(Pick(1000)) + "\";\n"; break;
            case 1: out += std::to_string(Pick(100000)) + ";\n"; break;
            case 2: out += "{ name: 'item', size: " + std::to_string(Pick(64)) + ", visible: true };\n"; break;
            case 3: out += "[1, 2, 3, " + std::to_string(Pick(9)) + "];\n"; break;
            default: out += std::string(kParams[0]) + ".length * 2;\n"; break;
            }
        }
        out += "    /* walk the items\n       and collect the visible ones */\n";
        out += "    for (var i = 0; i < " + std::string(kVars[1]) + "; i++) {\n";
        out += "        if (" + std::string(kParams[0]) + " && " + kVars[0] + " !== null) {\n";
        out += "            " + std::string(kVars[2]) + " = String(" + kVars[2] + ").replace(/\\s+/g, \" \");\n";
        out += "        } else {\n            " + std::string(kVars[1]) + " += i % 3;\n        }\n    }\n";
        if (Pick(2)) {
            out += "    function helper(a, b) {\n        var sum = a + b;\n";
            out += "        return sum > 10 ? 'big' : \"small\";\n    }\n";
            out += "    " + std::string(kVars[0]) + " = helper(" + kVars[1] + ", 4);\n";
        }
        out += "    var re = /^[a-z]+\\d*$/i;\n";
        out += "    if (re.test(" + std::string(kVars[0]) + ")) { " + kVars[1] + "++; }\n";
        out += "    return " + std::string(kVars[0]) + ";\n}\n\n";
    }

    std::uint32_t m_state;
};
