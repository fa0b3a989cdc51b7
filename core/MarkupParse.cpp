// Markup: the position table, the parser and its messages, loading and saving.
#include "core/Markup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Positions are split into segments of 65536 entries, so position 70000 falls in segment 1.
// GrowTable depends on the size being a power of two, because it finds the segment by shifting.
constexpr int kSegmentBits = 16;
constexpr std::int64_t kSegmentSize = std::int64_t{1} << kSegmentBits;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The cast matters where char is signed: bytes from 0x80 up would otherwise compare as negative.
// With it they pass the last test, so names starting with a UTF-8 multibyte character are
// accepted.
bool StartsElementName(char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || u >= 0x61;
}

// The offset comes last, so `tail` has to end with the words that lead into it, as in "Element 'b'
// nested too deeply at offset 12".
std::string Format(const char* what, std::string_view name, int offset, const char* tail) {
    std::string out = what;
    out += name;
    out += tail;
    out += std::to_string(offset);
    return out;
}

}  // namespace

// Scanning an empty text sets up entry 0, the document's own entry, so other methods can read it
// at once. It also leaves "Empty document" in error_.
Markup::Markup() { SetDocument(nullptr); }

// Copying goes through the assignment operator, so a new member has to be added to the list there
// or copies will lack it.
Markup::Markup(const Markup& other) { *this = other; }

Markup& Markup::operator=(const Markup& other) {
    if (this == &other) return *this;
    document_ = other.document_;
    error_ = other.error_;
    segments_ = other.segments_;
    allocatedPositions_ = other.allocatedPositions_;
    usedPositions_ = other.usedPositions_;
    releasedPositions_ = other.releasedPositions_;
    // A source with fewer than 8 entries still gives a copy with at least 8, the same minimum that
    // ScanDocument asks for.
    if (allocatedPositions_ < 8) GrowTable(8);
    parent_ = other.parent_;
    current_ = other.current_;
    child_ = other.child_;
    nodeType_ = other.nodeType_;
    nodeOffset_ = other.nodeOffset_;
    nodeLength_ = other.nodeLength_;
    savedPositions_ = other.savedPositions_;
    // Whatever the caches held described the table that was just replaced.
    ForgetWalkCaches();
    return *this;
}

Markup::~Markup() = default;

// ---------------------------------------------------------------------------
// Position table

// Grows to `wanted` entries, by at most one new segment per call; a segment
// before a new one is first filled out to its full size.
void Markup::GrowTable(std::int64_t wanted) {
    // The table never shrinks here; a smaller request leaves it as it is.
    if (wanted <= allocatedPositions_) return;
    const std::int64_t lastSegment = allocatedPositions_ > 0 ? (allocatedPositions_ - 1) >> kSegmentBits : 0;
    std::int64_t segment = (wanted - 1) >> kSegmentBits;
    // A request that skips past the next segment is cut back to the end of that segment. With 8
    // entries allocated and 200000 wanted, segment 3 becomes segment 1 and wanted becomes 131072,
    // so callers must not assume they got all they asked for.
    if (segment > lastSegment + 1) {
        segment = lastSegment + 1;
        wanted = kSegmentSize * (lastSegment + 2);
    }
    // Room is reserved for about twice the segments needed, so the outer list is seldom moved as
    // the table grows.
    if (segment >= static_cast<std::int64_t>(segments_.capacity())) segments_.reserve(2 * segment + 4);
    if (segments_.empty()) segments_.emplace_back();
    if (segment > lastSegment && static_cast<std::int64_t>(segments_[lastSegment].size()) < kSegmentSize)
        segments_[lastSegment].resize(kSegmentSize);
    while (static_cast<std::int64_t>(segments_.size()) <= segment) segments_.emplace_back();
    // The last segment holds just the remainder: wanted = 98304 gives segment 1 a size of 98304 -
    // 65536 = 32768.
    segments_[segment].resize(static_cast<std::size_t>(wanted - kSegmentSize * segment));
    allocatedPositions_ = wanted;
}

// Hands out a blank entry, taking released positions before fresh ones. Growing can resize a
// segment, so fetch references to entries again after calling this.
int Markup::NewPos() {
    if (releasedPositions_ != 0) {
        const int pos = releasedPositions_;
        // Released entries form a list through `next`, ended by 0. The link must be read before
        // the entry is wiped on the next line.
        releasedPositions_ = At(pos).next;
        At(pos) = ElemPos{};
        return pos;
    }
    // Grows by half, or by 8 when that is more: 8 used entries ask for 16, 100 ask for 150. Even a
    // request cut back by GrowTable adds the one entry needed here.
    if (usedPositions_ >= allocatedPositions_) GrowTable(std::max<std::int64_t>(usedPositions_ + usedPositions_ / 2, usedPositions_ + 8));
    const int pos = usedPositions_++;
    At(pos) = ElemPos{};
    return pos;
}

// Position 0 is the document and not an element. The range tests come first so that At is not
// called with a position outside the used part.
bool Markup::IsElementPos(int pos) const {
    return pos > 0 && pos < usedPositions_ && !At(pos).Has(kReleasedFlag);
}

// A non-element node is current and its span lies in the text.
bool Markup::HasCurrentNode() const {
    // The sum is taken in 64 bits so that a large offset plus length cannot overflow int.
    return nodeType_ != 0 && nodeType_ != kNodeElement && nodeLength_ > 0 && nodeOffset_ >= 0 &&
           static_cast<std::int64_t>(nodeOffset_) + nodeLength_ <= static_cast<std::int64_t>(document_.size());
}

// Depth first: the first child, else the next sibling of the nearest entry
// on the way back up that has one, never leaving the subtree.
int Markup::NextInSubtree(int pos, int root) const {
    // For a root with children b and c, where b holds d, repeated calls from the root give b, d, c
    // and then 0.
    if (At(pos).firstChild != 0) return At(pos).firstChild;
    while (pos != 0 && pos != root && At(pos).next == 0) pos = At(pos).parent;
    // Stopping at the root before looking at its `next` keeps the walk from running on into the
    // root's own siblings.
    if (pos == 0 || pos == root) return 0;
    return At(pos).next;
}

// ---------------------------------------------------------------------------
// Document, files

bool Markup::SetDocument(const char* text) { return SetDocument(std::string_view(text ? text : "")); }

// error_ is cleared first because ScanDocument treats whatever it finds there as a load message to
// be put before its own.
bool Markup::SetDocument(std::string_view text) {
    document_.assign(text.data(), text.size());
    error_.clear();
    return ScanDocument();
}

// When reading fails, the old document and its positions stay in place and only error_ changes. A
// true result also needs the text to parse as a valid document.
bool Markup::LoadFile(const std::string& path) {
    std::string text;
    std::string message;
    if (!ReadWholeFile(path, text, message)) {
        error_ = message;
        return false;
    }
    document_ = std::move(text);
    // Carries the "N bytes" message into ScanDocument, so error_ is not empty after a successful
    // load.
    error_ = message;
    return ScanDocument();
}

// error_ is set on success too, to the number of bytes written, so test the return value and not
// the message.
bool Markup::SaveFile(const std::string& path) {
    std::string message;
    const bool ok = WriteWholeFile(path, document_, message);
    error_ = message;
    return ok;
}

// Valid means that no error flag was set on the document entry and that there is exactly one
// top-level element. "<a/><b/>" parses without malformed markup but fails here because a has a
// sibling.
bool Markup::IsDocumentValid() const {
    if (usedPositions_ < 1) return false;
    const ElemPos& doc = At(0);
    if (doc.Has(kIllFormedFlag) || doc.firstChild == 0) return false;
    return At(doc.firstChild).next == 0;
}

// `document` is assigned only on success; `message` gets the byte count or the system's reason for
// the failure.
bool Markup::ReadWholeFile(const std::string& path, std::string& document, std::string& message) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        message = std::strerror(errno);
        return false;
    }
    // A directory can be opened for reading on some systems, so the type is checked explicitly.
    // Zeroing the struct keeps S_ISDIR false when fstat itself fails.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
        std::fclose(file);
        message = std::strerror(error);
        return false;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        const int error = errno != 0 ? errno : EIO;
        std::fclose(file);
        message = std::strerror(error);
        return false;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory. Positions in
    // the text are kept as int, which is why a limit is needed at all.
    if (size > kMaxDocumentBytes) {
        std::fclose(file);
        message = std::strerror(EFBIG);
        return false;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    const std::size_t got = size > 0 ? std::fread(text.data(), 1, text.size(), file) : 0;
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        message = std::strerror(error != 0 ? error : EIO);
        return false;
    }
    text.resize(got);  // a file that shrank since the seek
    document = std::move(text);
    message = std::to_string(got) + " bytes";
    return true;
}

// Writes a temporary file beside the target and renames it over the target,
// so a failed write never leaves a half-written document.
bool Markup::WriteWholeFile(const std::string& path, const std::string& document, std::string& message) {
    // The temporary file is in the target's directory because rename cannot move a file between
    // file systems.
    const std::string temp = path + ".tmp~";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        message = std::strerror(errno);
        return false;
    }
    const bool wrote = document.empty() || std::fwrite(document.data(), 1, document.size(), file) == document.size();
    int error = errno;
    // Buffered data may reach the disk only at fclose, so a full disk can first show up here. The
    // close error is used only when the write succeeded, which keeps the first cause of a failure.
    const bool closed = std::fclose(file) == 0;
    if (!closed && wrote) error = errno;
    if (!wrote || !closed) {
        std::remove(temp.c_str());
        message = std::strerror(error != 0 ? error : EIO);
        return false;
    }
    // Until this succeeds the target still has its old content; on failure the temporary file is
    // removed.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        std::remove(temp.c_str());
        message = std::strerror(error);
        return false;
    }
    message = std::to_string(document.size()) + " bytes";
    return true;
}

// ---------------------------------------------------------------------------
// Entities

std::string Markup::EncodeEntities(std::string_view text, int flags) {
    std::string out;
    // Leaves room for about a tenth of growth; text with more replacements still works but
    // reallocates.
    out.reserve(text.size() + text.size() / 10 + 7);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': {
            // Text that already looks like a reference is copied unchanged: "&lt; & x" becomes
            // "&lt; &amp; x". Only the form is tested, so "&foo;" is kept even though
            // DecodeEntities does not know it.
            if (flags & kKeepReferences) {
                std::size_t j = i + 1;
                auto isStart = [](char ch) {
                    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '#' || ch == '_' || ch == ':';
                };
                auto isRest = [](char ch) {
                    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '_' || ch == ':' || ch == '-' || ch == '.';
                };
                if (j < text.size() && isStart(text[j])) {
                    ++j;
                    while (j < text.size() && isRest(text[j])) ++j;
                    if (j < text.size() && text[j] == ';') {
                        out.append(text.substr(i, j + 1 - i));
                        // Leaves i on the ";" so the loop's increment steps past it. The break
                        // then leaves the switch before "&amp;" is added.
                        i = j;
                        break;
                    }
                }
            }
            out += "&amp;";
            break;
        }
        case '"':
            if (flags & kEscapeQuotes) out += "&quot;";
            else out += c;
            break;
        case '\'':
            if (flags & kEscapeQuotes) out += "&apos;";
            else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// The character of a numeric reference in the process's code page (UTF-8);
// empty when the code is no character.
std::string CodePointText(unsigned long code) {
    std::string out;
    // Zero, the surrogate range and values above 0x10FFFF give an empty result, which makes
    // DecodeEntities keep the reference as written.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // Two bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Three bytes: 0x20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

// Makes a single pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". Anything it does not recognise is kept literally.
std::string Markup::DecodeEntities(std::string_view text) {
    // The names include the ";" so that a reference without it does not match.
    static constexpr struct {
        std::string_view name;
        char c;
    } kNamed[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (!rest.empty() && rest[0] == '#') {
            // "&#" digits ";" or "&#x" hex digits ";", at most 7 characters.
            const bool hex = rest.size() > 1 && rest[1] == 'x';
            std::size_t j = hex ? 2 : 1;
            unsigned long code = 0;
            const std::size_t first = j;
            // The bound allows seven decimal digits or six hex digits, so `code` cannot overflow.
            // A longer reference stops on a digit instead of ";" and stays literal.
            while (j < rest.size() && j < 8) {
                const char c = rest[j];
                int digit = -1;
                if (c >= '0' && c <= '9') digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                if (digit < 0) break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
                ++j;
            }
            if (j > first && j < rest.size() && rest[j] == ';') {
                const std::string character = CodePointText(code);
                if (!character.empty()) {
                    out += character;
                    // For "&#65;" j ends at 3, so i moves 4 forward onto the ";" and the loop's
                    // increment passes it.
                    i += j + 1;
                    continue;
                }
            }
            // Only the "&" is written; the following characters are copied by later turns of the
            // loop.
            out += '&';
            continue;
        }
        bool named = false;
        for (const auto& entity : kNamed) {
            // substr shortens itself when less text is left, so this comparison is valid at the
            // end of the input.
            if (rest.substr(0, entity.name.size()) == entity.name) {
                out += entity.c;
                i += entity.name.size();
                named = true;
                break;
            }
        }
        if (!named) out += '&';
    }
    return out;
}

// ---------------------------------------------------------------------------
// Parser

bool Markup::ScanDocument() {
    ForgetWalkCaches();
    // Taken out of error_ so it can be joined with the parse result at the end.
    std::string loadMessage = std::move(error_);
    error_.clear();
    parent_ = current_ = child_ = 0;
    nodeType_ = nodeOffset_ = nodeLength_ = 0;
    savedPositions_.clear();
    // Entry 0 is taken by the document. Resetting the count reuses the allocated entries, and the
    // released list must be emptied with it because it would point at positions now counted as
    // unused.
    usedPositions_ = 1;
    releasedPositions_ = 0;
    std::string parseError;
    if (static_cast<std::int64_t>(document_.size()) > kMaxDocumentBytes) {
        GrowTable(8);
        At(0) = ElemPos{};
        // The flag makes IsDocumentValid return false without any parsing.
        At(0).levelFlags |= kIllFormedFlag;
        parseError = "Document too large";
    } else {
        // Starts with a guess of one element per 64 bytes: 6400 bytes give 108 entries. NewPos
        // grows the table if the guess is too low.
        GrowTable(static_cast<std::int64_t>(document_.size()) / 64 + 8);
        At(0) = ElemPos{};
        if (document_.empty()) {
            parseError = "Empty document";
        } else {
            const int first = ScanElements(0, 0, static_cast<int>(document_.size()), parseError);
            At(0).length = static_cast<int>(document_.size());
            // An error found during the scan is the earlier cause, so it takes precedence over the
            // two messages here.
            if (first == 0) {
                if (parseError.empty()) parseError = "No root element";
            } else if (At(first).next != 0 && parseError.empty()) {
                parseError = "Root element has sibling";
            }
        }
    }
    parent_ = current_ = child_ = 0;
    // A loaded file without elements ends up with, for example, "12 bytes, No root element".
    if (loadMessage.empty()) error_ = parseError;
    else if (parseError.empty()) error_ = loadMessage;
    else error_ = loadMessage + ", " + parseError;
    return IsDocumentValid();
}

// Parses document_[from, to) into elements under `parent`; returns the first
// element found at the top (0 when none). Only the first error is recorded.
int Markup::ScanElements(int parent, int from, int to, std::string& error) {
    auto setError = [&error](std::string message) {
        if (error.empty()) error = std::move(message);
    };
    // Children of the document are at level 0, which is why parent 0 is treated apart from other
    // parents.
    const int baseLevel = parent == 0 ? 0 : At(parent).Level() + 1;
    std::vector<int> open;  // the open elements, outermost first
    int firstTop = 0;
    bool reparented = false;
    int offset = from;
    for (;;) {
        TokenNode node = ScanNode(offset, to);
        // New elements and error flags go to the innermost open element, or to `parent` when none
        // is open.
        const int current = open.empty() ? parent : open.back();
        if (node.kind == 1) {
            // The number of open elements gives the depth directly. The stored levels may be out
            // of date at this point, since they are corrected only after the loop.
            if (baseLevel + static_cast<int>(open.size()) >= kMaxDepth) {
                // Deeper than the table keeps: refused like malformed markup.
                At(parent).levelFlags |= kIllFormedFlag;
                At(current).levelFlags |= kHasIllFormedFlag;
                setError(Format("Element '", std::string_view(document_).substr(node.nameStart, node.nameLength), node.start,
                                "' nested too deeply at offset "));
            } else {
                const int pos = NewPos();
                ElemPos& e = At(pos);
                e.start = node.start;
                // The length is provisional and covers just the start tag. It is extended when the
                // end tag turns up, and is already right for an empty element.
                e.length = node.length;
                e.startTagLen = node.length;
                e.SetLevel(baseLevel + static_cast<int>(open.size()));
                LinkAfter(current, LastChild(current), pos);
                if (current == parent && firstTop == 0) firstTop = pos;
                if (!node.empty) open.push_back(pos);
            }
        } else if (node.kind == 0) {
            const std::string_view name = std::string_view(document_).substr(node.nameStart, node.nameLength);
            std::size_t match = open.size();
            // Searches from the innermost element outwards, so in "<a><a></a>" the end tag closes
            // the inner a.
            for (std::size_t k = open.size(); k-- > 0;) {
                if (NameMatches(name, ElementNameView(open[k]))) {
                    match = k;
                    break;
                }
            }
            // An end tag that matches nothing open closes nothing; it is flagged and skipped.
            if (match == open.size()) {
                At(parent).levelFlags |= kIllFormedFlag;
                At(current).levelFlags |= kHasIllFormedFlag;
                setError("No start tag for end tag '" + std::string(name) + "' at offset " + std::to_string(node.start));
            } else {
                // Elements inside the matched one are still open. For "<a><b></a>" match is 0, so
                // b is closed as not ended and becomes childless before a gets its end tag.
                if (match + 1 < open.size()) {
                    const int inner = open.back();
                    setError("End tag '" + std::string(name) + "' at offset " + std::to_string(node.start + 1) +
                             " does not match start tag '" + std::string(ElementNameView(inner)) + "' at offset " +
                             std::to_string(At(inner).start));
                    CloseNotEnded(open, match + 1, open[match], parent);
                    reparented = true;
                }
                ElemPos& e = At(open[match]);
                // For "<a>x</a>" the end tag starts at 4 and is 4 long, giving a length of 8.
                e.length = node.start + node.length - e.start;
                e.endTagLen = node.length;
                open.resize(match);
            }
        } else if (node.kind == -1) {
            // Malformed markup does not stop the scan; parsing resumes after the bad part so that
            // later elements still get positions.
            At(parent).levelFlags |= kIllFormedFlag;
            At(current).levelFlags |= kHasIllFormedFlag;
            setError(node.message);
        } else if (node.kind == -2) {
            // The text ran out with elements still open. All of them are closed as not ended, and
            // their contents end up directly under `parent`.
            if (!open.empty()) {
                const int inner = open.back();
                setError("Element '" + std::string(ElementNameView(inner)) + "' at offset " +
                         std::to_string(At(inner).start) + " not ended");
                CloseNotEnded(open, 0, parent, parent);
                reparented = true;
            }
            break;
        }
        // ScanNode returns a length of at least 1 except at the end, so the loop always advances.
        // Text, comments and similar nodes get no entry and are just stepped over.
        offset = node.start + node.length;
    }
    // Done once after the scan instead of at each unclosed element, which would walk the same
    // entries repeatedly.
    if (reparented) RecomputeLevels(parent);
    return firstTop;
}

// Closes open[first..] as not ended: each loses its end tag and its children
// become its following siblings. Working from the outermost inwards moves
// every child once, however deep the unclosed run is.
void Markup::CloseNotEnded(std::vector<int>& open, std::size_t first, int target, int scanParent) {
    bool hadIllFormed = false;
    for (std::size_t k = first; k < open.size(); ++k) {
        const int pos = open[k];
        ElemPos& e = At(pos);
        e.endTagLen = 0;
        e.levelFlags |= kNotEndedFlag;
        // Without an end tag the element covers no content, so it shrinks to its start tag.
        e.length = e.startTagLen;
        // The malformed content no longer lies inside this element, so the mark moves to `target`,
        // which now holds it.
        if (e.Has(kHasIllFormedFlag)) {
            hadIllFormed = true;
            e.levelFlags &= ~kHasIllFormedFlag;
        }
        const int firstChild = e.firstChild;
        if (firstChild != 0) {
            // The first child's `prev` points at the last child, while the last child's `next` is
            // 0. This gives the end of the list without a walk.
            const int lastChild = At(firstChild).prev;
            const int parentOfE = e.parent;
            for (int c = firstChild; c != 0; c = At(c).next) At(c).parent = parentOfE;
            At(firstChild).levelFlags &= ~kFirstChildFlag;
            const int after = e.next;
            // Splices the children in right after the element: with P holding a, z and a holding
            // b, c, the list under P becomes a, b, c, z.
            e.next = firstChild;
            At(firstChild).prev = pos;
            At(lastChild).next = after;
            // With no following sibling, the moved children now end the parent's list, so the
            // first child's `prev` must point at the new last entry.
            if (after != 0) At(after).prev = lastChild;
            else At(At(parentOfE).firstChild).prev = lastChild;
            e.firstChild = 0;
        }
    }
    if (hadIllFormed) At(target).levelFlags |= kHasIllFormedFlag;
    // On the document entry this flag makes IsDocumentValid fail, even if a single root remains.
    At(scanParent).levelFlags |= kIllFormedFlag;
    open.resize(first);
}

// Depths below `root` after elements were moved up a level.
void Markup::RecomputeLevels(int root) {
    // The document counts as level -1 so that its children come out at 0.
    const int rootLevel = root == 0 ? -1 : At(root).Level();
    // The walk reaches a parent before its children, so the parent's level is already corrected
    // when it is read.
    for (int pos = At(root).firstChild; pos != 0; pos = NextInSubtree(pos, root)) {
        const int parent = At(pos).parent;
        At(pos).SetLevel(parent == root ? rootLevel + 1 : At(parent).Level() + 1);
    }
}

// Classifies the one node that starts at s and measures it without looking at or beyond `end`.
// `kind` is -2 at the end, -1 for malformed markup, 0 for an end tag, and otherwise a node type.
Markup::TokenNode Markup::ScanNode(int s, int end) const {
    const char* d = document_.data();
    TokenNode node;
    node.start = s;
    // Returns an absolute offset or -1. A match must lie completely before `end`.
    auto find = [&](int from, std::string_view what) -> int {
        if (from >= end) return -1;
        const std::string_view hay(d + from, static_cast<std::size_t>(end - from));
        const std::size_t at = hay.find(what);
        return at == std::string_view::npos ? -1 : from + static_cast<int>(at);
    };
    auto unterminated = [&](const char* what) {
        node.kind = -1;
        // The node takes up the rest of the range, so the next call reports the end and the scan
        // stops.
        node.length = end - s;
        node.message = std::string(what) + " at offset " + std::to_string(s) + " unterminated";
    };
    auto incorrect = [&](const char* what) {
        node.kind = -1;
        const int gt = find(s + 1, ">");
        // Skips just past the next ">" so that scanning can go on behind the bad tag.
        node.length = gt < 0 ? end - s : gt + 1 - s;
        node.message = std::string("Incorrect ") + what + " at offset " + std::to_string(s);
    };
    auto nameFrom = [&](int from, bool stopAtQuestion) {
        int i = from;
        while (i < end && !IsBlank(d[i]) && d[i] != '/' && d[i] != '>' && !(stopAtQuestion && d[i] == '?')) ++i;
        node.nameStart = from;
        node.nameLength = i - from;
    };
    // The ">" that ends a tag, skipping quoted text.
    auto tagEnd = [&](int from) -> int {
        // Remembers which quote opened the value, so the other kind is ordinary text inside it. In
        // `<a x=">">` the ">" at 6 is skipped and the one at 8 is returned.
        char quote = 0;
        for (int i = from; i < end; ++i) {
            const char c = d[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            }
        }
        return -1;
    };

    if (s >= end) {
        node.kind = -2;
        node.length = 0;
        return node;
    }
    if (d[s] != '<') {
        int i = s;
        bool blank = true;
        while (i < end && d[i] != '<') {
            if (!IsBlank(d[i])) blank = false;
            ++i;
        }
        // Runs of blanks get their own kind; one other character makes the whole run text.
        node.kind = blank ? kNodeWhitespace : kNodeText;
        node.length = i - s;
        return node;
    }
    if (s + 1 >= end) {
        unterminated("tag");
        return node;
    }
    const char c1 = d[s + 1];
    if (c1 == '/') {
        node.kind = 0;
        nameFrom(s + 2, false);
        // End tags have no quoted values, so the first ">" ends them.
        const int gt = find(s + 2, ">");
        if (gt < 0) unterminated("Element end tag");
        else node.length = gt + 1 - s;
        return node;
    }
    if (StartsElementName(c1)) {
        node.kind = kNodeElement;
        nameFrom(s + 1, false);
        const int gt = tagEnd(s + 1);
        if (gt < 0) {
            unterminated("Element tag");
            return node;
        }
        node.length = gt + 1 - s;
        const int slash = gt - 1;
        // The "/" marks an empty element only right after the name, a blank or a quote. "<a/>" is
        // empty, but in "<a b=c/>" the slash belongs to the unquoted value.
        if (slash > s + 1 && d[slash] == '/') {
            const char before = d[slash - 1];
            node.empty = slash == node.nameStart + node.nameLength || IsBlank(before) || before == '"' || before == '\'';
        }
        return node;
    }
    if (c1 == '?') {
        node.kind = kNodeProcessingInstruction;
        nameFrom(s + 2, true);
        // Searching from s + 2 keeps the opening "?" from serving as part of the closing "?>", so
        // "<?>" is unterminated.
        const int close = find(s + 2, "?>");
        if (close < 0) unterminated("Processing instruction");
        else node.length = close + 2 - s;
        return node;
    }
    if (c1 != '!') {
        incorrect("tag name character");
        return node;
    }
    if (s + 2 >= end) {
        unterminated("tag");
        return node;
    }
    const char c2 = d[s + 2];
    if (c2 == '-') {
        if (s + 3 >= end) {
            unterminated("Comment");
        } else if (d[s + 3] != '-') {
            incorrect("comment tag");
        } else {
            node.kind = kNodeComment;
            // The search starts after the opening dashes, so "<!-->" does not close itself.
            const int close = find(s + 4, "-->");
            if (close < 0) unterminated("Comment");
            else node.length = close + 3 - s;
        }
        return node;
    }
    if (c2 == '[') {
        if (s + 3 >= end) {
            unterminated("CDATA Section");
        } else if (d[s + 3] != 'C') {
            incorrect("tag");
        } else {
            node.kind = kNodeCData;
            const int close = find(s + 3, "]]>");
            if (close < 0) unterminated("CDATA Section");
            else node.length = close + 3 - s;
        }
        return node;
    }
    if (c2 == 'D') {
        // A document type ends at the first ">" outside the declarations
        // nested in it.
        node.kind = kNodeDocumentType;
        nameFrom(s + 2, false);
        int depth = 0;
        char quote = 0;
        // The view starts at offset 0 so that i can index it directly, and stops at `end` so that
        // the comparisons below cannot read past it.
        const std::string_view subset(d, static_cast<std::size_t>(end));
        for (int i = s + 2; i < end; ++i) {
            const char c = d[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<' && (subset.compare(i, 4, "<!--") == 0 || subset.compare(i, 2, "<?") == 0)) {
                // Comments and processing instructions of the internal subset
                // are free text: a quote in them opens nothing.
                const bool comment = d[i + 1] == '!';
                const int close = find(i + (comment ? 4 : 2), comment ? "-->" : "?>");
                if (close < 0) break;
                // Leaves i on the closing ">", which the loop's increment then passes, so it does
                // not lower the depth.
                i = close + (comment ? 2 : 1);
            } else if (c == '<') {
                // In "<!DOCTYPE a [<!ELEMENT b ANY>]>" the inner "<" raises the depth to 1, its
                // ">" lowers it to 0, and the final ">" ends the node.
                ++depth;
            } else if (c == '>') {
                if (depth == 0) {
                    node.length = i + 1 - s;
                    return node;
                }
                --depth;
            }
        }
        unterminated("Doctype");
        return node;
    }
    // Declarations found outside a document type get the same kind, but end at the first unquoted
    // ">" with no nesting.
    if (c2 == 'E' || c2 == 'A' || c2 == 'N') {
        node.kind = kNodeDocumentType;
        nameFrom(s + 2, false);
        const int gt = tagEnd(s + 2);
        if (gt < 0) unterminated("tag");
        else node.length = gt + 1 - s;
        return node;
    }
    incorrect("! tag");
    return node;
}

// ---------------------------------------------------------------------------
// Names

// A name token of n bytes matches when the request's first n characters are
// the same and the request ends there or goes on with one of " =/[]". An
// empty or missing request matches any name.
bool Markup::NameMatches(std::string_view token, const char* requested) {
    if (requested == nullptr) return true;
    return NameMatches(token, std::string_view(requested));
}

bool Markup::NameMatches(std::string_view token, std::string_view requested) {
    if (requested.empty()) return true;
    if (requested.size() < token.size() || requested.substr(0, token.size()) != token) return false;
    if (requested.size() == token.size()) return true;
    // For the token "item", the request "item[2]" matches because "[" follows, while "items" does
    // not.
    const char next = requested[token.size()];
    return next == ' ' || next == '=' || next == '/' || next == '[' || next == ']';
}

// Stops at the same characters that ScanNode uses for element names. The result points into
// document_ and is valid only until the text changes.
std::string_view Markup::NameAt(int offset, int end) const {
    int i = offset;
    while (i < end && !IsBlank(document_[i]) && document_[i] != '/' && document_[i] != '>') ++i;
    return std::string_view(document_).substr(offset, i - offset);
}

std::string_view Markup::ElementNameView(int pos) const {
    if (!IsElementPos(pos)) return {};
    const ElemPos& e = At(pos);
    // Limited by both the start tag and the text, so an entry that reaches past the text cannot
    // cause a read beyond it.
    const int end = std::min<int>(e.start + e.startTagLen, static_cast<int>(document_.size()));
    if (e.start < 0 || e.start + 1 > end) return {};
    return NameAt(e.start + 1, end);
}
