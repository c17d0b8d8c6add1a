/*
 * Supplies the source's tokens, read in place or ahead by one thread through a ring of kChunks
 * chunks. ReadAhead fills chunks and counts them in m_filled; TakeChunk gives back the chunk it
 * held by raising m_taken and hands out the next, and each side waits on m_changed for the other.
 * Counters and flags change under m_mutex, while tokens are written and read without it, as a
 * chunk belongs to one side at a time.
 */
#include "verify/SourceTokens.h"

#include <system_error>

namespace OutputCheck {

CSourceTokens::CSourceTokens(std::string_view text, SourceReading reading, bool htmlComments)
    : m_text(text),
      m_ahead(reading == SourceReading::Ahead || (reading == SourceReading::BySize && text.size() >= kReadAheadBytes)),
      m_lexer(text, htmlComments) {
    if (!m_ahead) return;
    m_ring = std::make_unique_for_overwrite<Token[]>(kChunks * kChunkTokens);
    try {
        m_reader = std::thread([this] { ReadAhead(); });
    } catch (const std::system_error&) {
        // No thread to be had: the source is read in place.
        m_ahead = false;
    }
}

CSourceTokens::~CSourceTokens() {
    if (!m_reader.joinable()) return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_reader.join();
}

void CSourceTokens::ReadAhead() {
    for (size_t c = 0;; ++c) {
        {
            std::unique_lock lock(m_mutex);
            // m_taken counts only chunks given back, so the slot the consumer still holds is not
            // overwritten.
            m_changed.wait(lock, [&] { return m_stop || c - m_taken < kChunks; });
            if (m_stop) return;
        }
        Token* const chunk = &m_ring[(c % kChunks) * kChunkTokens];
        try {
            m_lexer.ReadMany(chunk, kChunkTokens);
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_error = std::current_exception();
            m_finished = true;
            m_changed.notify_all();
            return;
        }
        // The End or Error token fills the rest of the chunk it stands in.
        const Token& last = chunk[kChunkTokens - 1];
        const bool ended = last.kind == TokKind::End || last.kind == TokKind::Error;
        {
            const std::lock_guard lock(m_mutex);
            m_filled = c + 1;
            if (ended) {
                m_last = last;
                m_finished = true;
            }
        }
        m_changed.notify_all();
        if (ended) return;
    }
}

bool CSourceTokens::TakeChunk() {
    std::unique_lock lock(m_mutex);
    if (m_holding) {
        ++m_taken;
        m_holding = false;
        m_changed.notify_all();
    }
    m_changed.wait(lock, [&] { return m_filled > m_taken || m_finished; });
    // Filled chunks go out before a stored exception is raised, so tokens read before a failure
    // still arrive.
    if (m_filled > m_taken) {
        m_next = &m_ring[(m_taken % kChunks) * kChunkTokens];
        m_end = m_next + kChunkTokens;
        m_holding = true;
        return true;
    }
    if (m_error) std::rethrow_exception(m_error);
    return false;
}

}  // namespace OutputCheck
