// The source's tokens as the output check takes them, a run at a time. A long source
// is read by a thread of its own, a few chunks of tokens ahead of the check, so that
// reading the source and reading and comparing the output take place at the same time
// on two processors; a short one is read in place, where starting a thread would cost
// more than it saves. Either way the check gets the same tokens in the same order.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "verify/CheckLexer.h"
#include "verify/OutputCheck.h"

namespace OutputCheck {

class CSourceTokens {
public:
    static constexpr size_t kReadAheadBytes = size_t{128} << 10;

    CSourceTokens(std::string_view text, SourceReading reading, bool htmlComments);
    // Stops the reading thread, if any, and waits for it.
    ~CSourceTokens();
    CSourceTokens(const CSourceTokens&) = delete;
    CSourceTokens& operator=(const CSourceTokens&) = delete;

    std::string_view Text(const Token& t) const { return std::string_view(m_text.data() + t.pos, t.len); }
    std::string_view Source() const { return m_text; }

    // The next run of tokens, at least kMinRun of them, to be read in place until the
    // next call, in the order CCheckLexer::ReadMany gives them: the End or Error token
    // repeats once the text is read through or cannot be read further. What the reading
    // thread raised is raised here, at the run where it was raised.
    static constexpr size_t kMinRun = 4;
    std::span<const Token> NextRun() {
        if (!m_ahead) {
            m_lexer.ReadMany(m_own, kOwnTokens);
            return {m_own, kOwnTokens};
        }
        if (m_next == m_end && !TakeChunk()) {
            std::fill_n(m_own, kOwnTokens, m_last);
            return {m_own, kOwnTokens};
        }
        const std::span<const Token> run(m_next, m_end);
        m_next = m_end;
        return run;
    }

private:
    static constexpr size_t kChunkTokens = 1024;
    static constexpr size_t kChunks = 8;

    // The reading thread: fills chunk after chunk until the text ends or cannot be
    // read further, or the check stops.
    void ReadAhead();
    // Gives the chunk taken before back and takes the next one; false once the reader
    // has finished and every chunk is taken (m_last then repeats).
    bool TakeChunk();

    // The reading thread writes its lexer's state all the time, and both sides the
    // counters under the mutex: each group has cache lines of its own, so that the
    // check's own fields are never pulled away from its processor.
    std::string_view m_text;
    bool m_ahead;

    // Chunks in a ring; chunk c lies at (c % kChunks). The reader fills chunks
    // m_taken to m_taken + kChunks - 1 at the most, so that it never overwrites one
    // the check still reads.
    std::unique_ptr<Token[]> m_ring;
    alignas(64) CCheckLexer m_lexer;  // the reading thread's alone while it runs
    alignas(64) std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_filled = 0;  // chunks the reader has filled
    size_t m_taken = 0;   // chunks the check has given back
    bool m_finished = false;
    bool m_stop = false;
    std::exception_ptr m_error;  // what the reader raised after its last filled chunk
    Token m_last;                // the End or Error token that ends the text
    // The chunk the check reads, from m_next to m_end.
    alignas(64) const Token* m_next = nullptr;
    const Token* m_end = nullptr;
    bool m_holding = false;
    // The tokens of a short source, read in place, or the End or Error token repeated.
    static constexpr size_t kOwnTokens = 128;
    Token m_own[kOwnTokens];
    static_assert(kOwnTokens >= kMinRun && kChunkTokens >= kMinRun);
    std::thread m_reader;
};

}  // namespace OutputCheck
