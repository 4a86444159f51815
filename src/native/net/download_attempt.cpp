// One attempt of the verified download.
#include "native/net/download_attempt.hpp"

#include "native/net/download_files.hpp"
#include "platform/file_stream.hpp"
#include "platform/os_error.hpp"
#include "platform/text/ascii.hpp"

#include <charconv>

namespace marovela {
namespace {

using platform::HeadAction;
using platform::HttpErrorKind;
using Kind = AttemptOutcome::Kind;

// Leeway of 1 MiB that open_file adds to the bytes still expected, so on_body can tell an answer
// that runs far past its length before writing the excess.
constexpr std::uint64_t kSlack = 1024 * 1024;
// Cap on the body when neither the answer nor the release gives a size: 16 GiB plus the leeway.
// Without it an endless answer would be written until the disk is full.
constexpr std::uint64_t kUnknownTotalLimit = 16ull * 1024 * 1024 * 1024 + kSlack;

std::string_view trim_blanks(std::string_view text) { return text::trim(text, " \t"); }

using text::parse_u64;

std::string offered_but_listed(std::uint64_t offered, std::uint64_t listed) {
    return "the server offered " + std::to_string(offered) + " bytes, but the release lists " + std::to_string(listed);
}

// The sender drives this object: on_head either opens the partial file or settles the outcome,
// on_body appends and counts the pieces, and conclude turns what happened into one AttemptOutcome.
// An outcome stored in m_outcome wins over what the sender reports. The path, the control and the
// progress callback are held by reference and must outlive the receiver.
class AttemptReceiver final : public platform::HttpReceiver {
public:
    AttemptReceiver(const std::filesystem::path& partial, std::uint64_t kept, std::uint64_t size,
                    const JobControl& control, const DownloadProgressCallback& progress)
        : m_partial(partial), m_kept(kept), m_size(size), m_control(control), m_progress(progress) {}

    HeadAction on_head(const platform::HttpResponseHead& head) override {
        m_status = head.status;
        switch (head.status) {
        case 200: return start_whole(head);
        case 206: return start_partial(head);
        case 401:
        case 403:
            return finish({Kind::Retry, "the server refused the download (HTTP " + std::to_string(head.status) + ")",
                           false, /*refused=*/true});
        case 404:
        case 410: return finish({Kind::Stop, "the file is no longer on the release page"});
        case 416:
            // A range is asked for only when bytes are kept, and 416 means that nothing can be
            // served from that offset on. The kept file may already be whole, so verification
            // decides instead of another request.
            if (m_kept != 0)
                return finish({Kind::Verify, {}});
            return finish({Kind::Retry, "HTTP 416"});
        default: return finish({Kind::Retry, "HTTP " + std::to_string(head.status)});
        }
    }

    bool on_body(std::span<const std::byte> piece) override {
        // Read before the write, so a pause or cancel adds no further bytes. Storing the outcome
        // keeps conclude from taking the refused body for a dropped connection.
        if (const JobSignal signal = read_job_signal(m_control); signal != JobSignal::Run) {
            m_outcome = AttemptOutcome{signal == JobSignal::Cancel ? Kind::Cancelled : Kind::Paused, {}};
            return false;
        }
        m_received += piece.size();
        // Tested before the write: with 600 bytes left the limit is 600 + 1048576, and the piece
        // that crosses it never reaches the file.
        if (m_received > m_limit) {
            m_outcome = AttemptOutcome{Kind::Retry, "the connection dropped: the answer is longer than expected",
                                       m_done > m_start};
            return false;
        }
        if (auto written = m_file->write(piece); !written) {
            m_outcome = AttemptOutcome{Kind::Stop, "couldn't save the download (" + written.error() + "). Is the disk full?"};
            return false;
        }
        m_done += piece.size();
        // Finds an overshoot within the leeway, after the write: a total of 1000, 990 done and a
        // piece of 20 give 1010. brought_bytes stays false, so surplus bytes don't count as
        // progress. A total of 0 means unknown and turns the test off.
        if (m_total != 0 && m_done > m_total) {
            m_outcome = AttemptOutcome{Kind::Retry, "the server sent more than the file's size"};
            return false;
        }
        m_progress({DownloadProgress::Phase::Downloading, m_done, m_total});
        return true;
    }

    // Leaves m_outcome unset: when the sender aborts because of this answer, conclude reads the
    // signal again to tell a cancel from a pause.
    bool keep_going() override { return read_job_signal(m_control) == JobSignal::Run; }

    // What the attempt came to, once the sender has returned.
    AttemptOutcome conclude(const std::expected<void, platform::HttpError>& sent) {
        if (m_outcome) {
            // A failed flush is ignored because the outcome is already settled; an attempt that
            // stops early has no finished file to vouch for.
            if (m_file && m_outcome->kind != Kind::Cancelled)
                (void)m_file->flush_to_disk();
            return *m_outcome;
        }
        if (!sent) {
            switch (sent.error().kind) {
            case HttpErrorKind::NoAnswer: return {Kind::Retry, "couldn't connect: " + sent.error().message};
            case HttpErrorKind::BodyFailed:
                if (m_file)
                    (void)m_file->flush_to_disk();
                // Starting at 400 and dropping at 700 gives brought_bytes true; dropping before
                // the first piece leaves m_done equal to m_start and gives false.
                return {Kind::Retry, "the connection dropped: " + sent.error().message, m_done > m_start};
            case HttpErrorKind::Aborted:
                if (m_file)
                    (void)m_file->flush_to_disk();
                return {read_job_signal(m_control) == JobSignal::Cancel ? Kind::Cancelled : Kind::Paused, {}};
            }
        }
        // on_head either opens the file or stores an outcome, so this is reached only when the
        // sender reports success without having called it; m_status is then still 0.
        if (!m_file)
            return {Kind::Retry, "HTTP " + std::to_string(m_status)};
        // Unlike the flushes above, this one must succeed, since the file is about to be handed on
        // as complete.
        if (auto flushed = m_file->flush_to_disk(); !flushed)
            return {Kind::Stop, "couldn't save the download (" + flushed.error() + ")"};
        // The sender may report success for a short body. Resumed at 600 of 1000 and closed after
        // 300 more, the file holds 900, which is a retry that brought bytes.
        if (m_total != 0 && m_done < m_total)
            return {Kind::Retry,
                    "the connection closed early (" + std::to_string(m_done) + " of " + std::to_string(m_total) + " bytes)",
                    m_done > m_start};
        return {Kind::Verify, {}};
    }

private:
    HeadAction finish(AttemptOutcome outcome) {
        m_outcome = std::move(outcome);
        return HeadAction::SkipBody;
    }

    HeadAction start_whole(const platform::HttpResponseHead& head) {
        std::optional<std::uint64_t> length;
        if (auto header = platform::find_header(head.headers, "content-length"))
            length = parse_content_length(*header);
        // A stated length of 0 counts as not stated, because 0 stands for "unknown" in m_total;
        // the listed size then takes its place.
        if (length == 0u)
            length.reset();
        // Compared before open_file truncates, so a mismatch leaves the kept bytes untouched.
        if (length && m_size != 0 && *length != m_size)
            return finish({Kind::Stop, offered_but_listed(*length, m_size)});
        m_total = length.value_or(m_size);
        return open_file(platform::OutputFile::Mode::Truncate, 0);
    }

    HeadAction start_partial(const platform::HttpResponseHead& head) {
        auto header = platform::find_header(head.headers, "content-range");
        auto range = header ? parse_content_range(*header) : std::nullopt;
        if (!range)
            return finish({Kind::Retry, "the server sent an unreadable partial response"});
        if (range->total && m_size != 0 && *range->total != m_size)
            return finish({Kind::Stop, offered_but_listed(*range->total, m_size)});
        m_total = range->total.value_or(m_size);
        // A range from byte 0 rewrites the file, also when nothing was kept (a
        // partial file that couldn't be measured counts as empty).
        if (range->start == 0)
            return open_file(platform::OutputFile::Mode::Truncate, 0);
        // With 500 bytes kept, "bytes 500-999/1000" is appended and "bytes 0-999/1000" rewrites
        // the file, while a start at 400 falls through to the removal below.
        if (range->start == m_kept)
            return open_file(platform::OutputFile::Mode::Append, m_kept);
        // A range that starts anywhere else would put bytes at the wrong offset:
        // drop what is kept, so the next attempt asks for the whole file.
        std::error_code error;
        std::filesystem::remove(m_partial, error);
        // If the file can't be removed, its length would lead the next attempt to ask for the same
        // range again, so this stops instead of retrying.
        if (error)
            return finish({Kind::Stop, "couldn't save the download (" + platform::error_code_text(error) + ")"});
        return finish({Kind::Retry, "the server sent a partial response that doesn't continue the download"});
    }

    HeadAction open_file(platform::OutputFile::Mode mode, std::uint64_t done) {
        auto file = platform::OutputFile::open(m_partial, mode);
        if (!file)
            return finish({Kind::Stop, "couldn't save the download (" + file.error() + ")"});
        m_file.emplace(std::move(*file));
        m_done = m_start = done;
        // A total of 1000 resumed at 400 allows 600 bytes plus the leeway. The inner test keeps
        // the unsigned subtraction from wrapping round when the kept file is longer than the
        // total.
        m_limit = m_total != 0 ? (m_total > m_done ? m_total - m_done : 0) + kSlack : kUnknownTotalLimit;
        m_progress({DownloadProgress::Phase::Downloading, m_done, m_total});
        return HeadAction::ReadBody;
    }

    const std::filesystem::path& m_partial;
    std::uint64_t m_kept;
    // The size the release lists, 0 when it lists none; the comparisons with the server's figures
    // are then skipped.
    std::uint64_t m_size;
    const JobControl& m_control;
    const DownloadProgressCallback& m_progress;
    std::uint16_t m_status = 0;
    std::optional<platform::OutputFile> m_file;
    std::uint64_t m_total = 0;
    // Length of the partial file, kept bytes included, whereas m_received counts this answer's
    // body alone. m_limit applies to m_received and m_total to m_done.
    std::uint64_t m_done = 0;
    std::uint64_t m_start = 0;
    std::uint64_t m_limit = 0;
    std::uint64_t m_received = 0;
    // Once set, conclude returns it without looking at the sender's result.
    std::optional<AttemptOutcome> m_outcome;
};

}  // namespace

std::optional<ContentRange> parse_content_range(std::string_view value) {
    // Runs before the trimming, so a control or non-ASCII byte anywhere makes the value
    // unreadable; the tab is let through as a blank.
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte > 0x7e) && c != '\t')
            return std::nullopt;
    }
    value = trim_blanks(value);
    constexpr std::string_view kUnit = "bytes ";
    if (!value.starts_with(kUnit))
        return std::nullopt;
    value.remove_prefix(kUnit.size());
    const auto slash = value.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view range = value.substr(0, slash);
    const std::string_view total = trim_blanks(value.substr(slash + 1));
    const auto dash = range.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    auto start = parse_u64(trim_blanks(range.substr(0, dash)));
    if (!start)
        return std::nullopt;
    if (total == "*")
        return ContentRange{*start, std::nullopt};
    auto whole = parse_u64(total);
    if (!whole)
        return std::nullopt;
    return ContentRange{*start, whole};
}

AttemptOutcome run_download_attempt(const platform::HttpAgent& agent, std::string_view url,
                                    const std::filesystem::path& partial, std::uint64_t kept, std::uint64_t size,
                                    const JobControl& control, const DownloadProgressCallback& progress) {
    // Asks for the file's bytes without compression, so that lengths and range offsets count the
    // same bytes as the partial file.
    platform::HttpRequest request{"GET", std::string(url), {{"Accept-Encoding", "identity"}}, {}};
    // The range is open-ended: 500 kept bytes ask for "bytes=500-", since offsets start at 0 and
    // byte 500 is the first one lacking.
    if (kept != 0)
        request.headers.push_back({"Range", "bytes=" + std::to_string(kept) + "-"});
    AttemptReceiver receiver(partial, kept, size, control, progress);
    const auto sent = agent.send(request, receiver);
    return receiver.conclude(sent);
}

}  // namespace marovela
