#pragma once

#include <QByteArray>
#include <QString>

// A text file of the server folder as the editor holds it: decoded for the edit box, and encoded
// back in the form it was read in, so that a load and a save without edits give the same bytes.
namespace textfile {

// Files larger than this are refused: the edit box would take seconds to lay them out, and a
// server's text files are far smaller.
inline constexpr qint64 MaxEditableBytes = 4 * 1024 * 1024;

enum class Encoding {
    Utf8,    // also every pure ASCII file
    Utf8Bom, // UTF-8 that starts with a byte-order mark, which is kept
    Gb18030, // not UTF-8 but valid GB18030, which holds every GBK file byte for byte
};
enum class LineEnds { Lf, CrLf };

enum class Readability {
    Editable,
    HasZeroByte, // shown up to the first zero byte, read-only
    NotText,     // valid in none of the encodings tried, shown with replacement marks, read-only
};

// The end of each line as it was read, one byte per line break: LF, CRLF or a lone CR.
namespace lineend {
inline constexpr char Lf = 'n';
inline constexpr char CrLf = 'c';
inline constexpr char Cr = 'r';
} // namespace lineend

struct Decoded {
    QString text; // lines separated by "\n" alone
    Encoding encoding = Encoding::Utf8;
    LineEnds lineEnds = LineEnds::Lf; // what most lines use; new lines get it
    QByteArray lineBreaks;            // per line break of `text`, in order (see lineend)
    Readability readability = Readability::Editable;
    bool editable() const { return readability == Readability::Editable; }
};

// Decodes a file's bytes: UTF-8 when they are valid UTF-8, otherwise GB18030. The line ends are the
// kind most lines use (a file with CRLF on most lines is saved with CRLF throughout).
Decoded decode(const QByteArray& bytes);

// The bytes to save for `text` (lines separated by "\n") in the file's encoding and line ends.
QByteArray encode(const QString& text, Encoding encoding, LineEnds lineEnds);

// The bytes to save for `edited`, a changed form of `original.text`, in the original's encoding.
// Every line the edit did not touch keeps the end it was read with (a lone CR, or a CRLF among LF
// lines, stays as it was); lines the edit added or changed get the file's usual line end.
QByteArray encodeEdited(const QString& edited, const Decoded& original);

// Names the editor refuses because such files hold no text: tested on the name's end, exactly and
// case-sensitively (world.DAT and level.dat.bak open).
bool hasRefusedEnding(const QString& name);

} // namespace textfile
