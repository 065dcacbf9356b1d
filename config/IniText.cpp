#include "config/IniText.h"

#include <QStringDecoder>

namespace config {

namespace {

const QByteArray kUtf8Bom = "\xEF\xBB\xBF";

// Valid UTF-8 reads as UTF-8; anything else as Latin-1, which every byte sequence is.
QString TextOf(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Earlier versions of the station wrote a value with blanks at its ends or a comma, semicolon
// or "=" in it quoted, with \" and \\ inside ("Reserve " as "\"Reserve \"", "Power fail, UPS
// backup active" likewise); every installation's file holds such lines. A value in exactly
// that form reads as the text it stood for; any other value reads as it stands.
std::optional<QString> Unquoted(const QString& raw) {
    if (raw.size() < 2 || !raw.startsWith('"') || !raw.endsWith('"')) return std::nullopt;
    QString text;
    for (qsizetype i = 1; i < raw.size() - 1; ++i) {
        const QChar c = raw[i];
        if (c == '"') return std::nullopt;
        if (c == '\\') {
            if (i + 1 >= raw.size() - 1) return std::nullopt;
            const QChar escaped = raw[++i];
            if (escaped != '\\' && escaped != '"') return std::nullopt;
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

// The text a value's bytes stand for.
QString ValueOf(const QByteArray& bytes) {
    const QString raw = TextOf(bytes);
    if (const std::optional<QString> text = Unquoted(raw)) return *text;
    return raw;
}

// The bytes that read back as text: the text itself, or, when the text would read as
// something else (it is itself in the quoted form), the quoted form of it.
QByteArray Encoded(const QString& text) {
    if (ValueOf(text.toUtf8()) == text) return text.toUtf8();
    QString quoted = "\"";
    for (const QChar c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return (quoted + '"').toUtf8();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const QString& text) {
    return text.contains('\n') || text.contains('\r');
}

// What one line (without its ending) is to the reader.
struct LineKind {
    enum { Other, Section, Value } kind = Other;
    QString name;             // the section's or the value's
    qsizetype valueFrom = 0;  // where a value's text starts in the line
};

LineKind Classify(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']'))
        return {LineKind::Section, TextOf(trimmed.mid(1, trimmed.size() - 2)).trimmed()};
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || trimmed.startsWith(';')) return {};
    return {LineKind::Value, TextOf(line.left(equals)).trimmed(), equals + 1};
}

// Whether the line would be read as the value `name` holding `text`.
bool ReadsAs(const QByteArray& line, const QString& name, const QString& text) {
    const LineKind kind = Classify(line);
    return kind.kind == LineKind::Value && kind.name == name &&
           ValueOf(line.mid(kind.valueFrom)) == text;
}

}  // namespace

IniText::IniText(const QByteArray& bytes) {
    qsizetype at = 0;
    if (bytes.startsWith(kUtf8Bom)) {
        bom_ = kUtf8Bom;
        at = kUtf8Bom.size();
    }
    while (at < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', at);
        Line line;
        if (lf < 0) {
            line.text = bytes.mid(at);
            at = bytes.size();
        } else {
            line.text = bytes.mid(at, lf - at);
            line.ending = "\n";
            at = lf + 1;
        }
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.ending.prepend('\r');
        }
        lines_ << line;
    }
}

QByteArray IniText::bytes() const {
    QByteArray out = bom_;
    for (const Line& line : lines_) out += line.text + line.ending;
    return out;
}

bool IniText::hasSection(const QString& section) const {
    for (const Line& line : lines_) {
        const LineKind kind = Classify(line.text);
        if (kind.kind == LineKind::Section && SameName(kind.name, section)) return true;
    }
    return false;
}

qsizetype IniText::find(const QString& section, const QString& name) const {
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const LineKind kind = Classify(lines_[i].text);
        if (kind.kind == LineKind::Section)
            inSection = SameName(kind.name, section);
        else if (kind.kind == LineKind::Value && inSection && SameName(kind.name, name))
            return i;
    }
    return -1;
}

std::optional<QString> IniText::value(const QString& section, const QString& name) const {
    const qsizetype at = find(section, name);
    if (at < 0) return std::nullopt;
    const QByteArray& line = lines_[at].text;
    return ValueOf(line.mid(Classify(line).valueFrom));
}

// After the last value of the section's first appearance, or right after its header when it
// holds none; -1 when the file has no such section.
qsizetype IniText::insertionPoint(const QString& section) const {
    qsizetype point = -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const LineKind kind = Classify(lines_[i].text);
        if (kind.kind == LineKind::Section) {
            if (point >= 0) break;
            if (SameName(kind.name, section)) point = i + 1;
        } else if (kind.kind == LineKind::Value && point >= 0) {
            point = i + 1;
        }
    }
    return point;
}

// A line that ends the file without a line feed gets one before a line is added after it.
void IniText::Terminate(Line& line, const QByteArray& ending) {
    if (line.ending.isEmpty())
        line.ending = ending;
    else if (!line.ending.endsWith('\n'))
        line.ending += '\n';
}

// New lines end the way the file's lines do.
QByteArray IniText::newLineEnding() const {
    for (const Line& line : lines_)
        if (line.ending.endsWith('\n')) return line.ending;
    return "\n";
}

IniText::Write IniText::setValue(const QString& section, const QString& name, const QString& text) {
    if (HasLineBreak(section) || HasLineBreak(name) || HasLineBreak(text) || name.isEmpty())
        return Write::Refused;
    if (const qsizetype at = find(section, name); at >= 0) {
        Line& line = lines_[at];
        const qsizetype from = Classify(line.text).valueFrom;
        if (ValueOf(line.text.mid(from)) == text) return Write::Unchanged;
        const QByteArray changed = line.text.left(from) + Encoded(text);
        if (!ReadsAs(changed, Classify(line.text).name, text)) return Write::Refused;
        line.text = changed;
        return Write::Changed;
    }
    const QByteArray entry = name.toUtf8() + '=' + Encoded(text);
    if (!ReadsAs(entry, name, text)) return Write::Refused;
    const QByteArray ending = newLineEnding();
    if (const qsizetype point = insertionPoint(section); point >= 0) {
        Terminate(lines_[point - 1], ending);
        lines_.insert(point, Line{entry, ending});
        return Write::Changed;
    }
    const QByteArray header = '[' + section.toUtf8() + ']';
    const LineKind headerKind = Classify(header);
    if (headerKind.kind != LineKind::Section || headerKind.name != section) return Write::Refused;
    if (!lines_.isEmpty()) {
        Terminate(lines_.last(), ending);
        if (!lines_.last().text.trimmed().isEmpty()) lines_ << Line{{}, ending};
    }
    lines_ << Line{header, ending} << Line{entry, ending};
    return Write::Changed;
}

}  // namespace config
