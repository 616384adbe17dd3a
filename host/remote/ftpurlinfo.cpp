/*
 * Turns the text of an FTP server's LIST reply into FtpUrlInfo entries. parseListing cuts the
 * reply into lines and hands each to fromListLine, which passes lines starting with a digit to the
 * DOS parser and reads the others as "ls -l" output. Both parsers match one regular expression,
 * check name and size, and answer a line they cannot use with a default-constructed, invalid
 * entry, which parseListing drops. An impossible date does not cost the entry: only its
 * lastModified stays unset. Listed times are taken as UTC.
 */
#include "ftpurlinfo.h"

#include <QRegularExpression>
#include <QStringList>

// Marks the entry valid whatever the arguments, so a parser must return a default-constructed
// entry to refuse a line.
FtpUrlInfo::FtpUrlInfo(const QString &name, int permissions, const QString &owner,
                       const QString &group, qint64 size, const QDateTime &lastModified,
                       const QDateTime &lastRead, bool isDir, bool isFile, bool isSymLink,
                       bool isWritable, bool isReadable, bool isExecutable)
    : m_name(name), m_owner(owner), m_group(group), m_lastModified(lastModified),
      m_lastRead(lastRead), m_size(size), m_permissions(permissions), m_valid(true),
      m_isDir(isDir), m_isFile(isFile), m_isSymLink(isSymLink), m_isWritable(isWritable),
      m_isReadable(isReadable), m_isExecutable(isExecutable)
{
}

bool FtpUrlInfo::isSafeEntryName(const QString &name)
{
    // Only the exact names "." and ".." are refused here; ".qmlrc" or "..." pass.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

namespace {

// Gives 1 to 12 for an English month abbreviation in any letter case, and 0 for other text, which
// leaves the entry without a date.
int monthNumber(const QString &text)
{
    static const char *const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = text.toLower();
    for (int i = 0; i < 12; ++i) {
        if (lower == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

int permissionBits(const QString &mode)
{
    // mode is the nine characters after the type letter: rwxrwxrwx
    int bits = 0;
    static const int masks[9] = {0400, 0200, 0100, 040, 020, 010, 04, 02, 01};
    for (int i = 0; i < 9 && i < mode.size(); ++i) {
        const QChar c = mode.at(i);
        // Capital S and T mark a special bit without execute permission, so they count as unset,
        // while lower-case s and t include execute: "rwxr-sr-T" gives 0754. The special bits
        // themselves are not kept.
        if (c != QLatin1Char('-') && c != QLatin1Char('S') && c != QLatin1Char('T'))
            bits |= masks[i];
    }
    return bits;
}

// A line of an MS-DOS style LIST reply (Windows servers):
// "12-17-20  08:00AM       <DIR>          Pump" or
// "12-17-2020  20:15            1234 main.qml". Invalid when it is not one.
FtpUrlInfo fromDosLine(const QString &line, bool checkName)
{
    // month-day-year time[AM|PM] <DIR>|size name
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{2})-(\\d{2})-(\\d{2}|\\d{4})\\s+(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])?\\s+(<DIR>|\\d+)\\s(.*)$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return {};
    // Servers pad the size column; names rarely begin with a space.
    QString name = m.captured(8);
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    // Without the name check, an empty name is still refused.
    if (checkName ? !FtpUrlInfo::isSafeEntryName(name) : name.isEmpty())
        return {};
    const bool isDir = m.captured(7) == QLatin1String("<DIR>");
    qint64 size = 0;
    if (!isDir) {
        bool sizeOk = false;
        size = m.captured(7).toLongLong(&sizeOk);
        // The pattern accepts any number of digits, so a size too large for qint64 is caught here
        // and the line refused.
        if (!sizeOk)
            return {};
    }
    int year = m.captured(3).toInt();
    // Two-digit years as "ls" and strptime read them: 70-99 the 1900s.
    if (m.captured(3).size() == 2)
        year += year >= 70 ? 1900 : 2000;
    int hour = m.captured(4).toInt();
    const QString half = m.captured(6).toUpper();
    // Twelve-hour times: 12 AM becomes 0, 12 PM stays 12 and 08 PM becomes 20. An hour outside 1
    // to 12 is set to -1, which makes the QTime below invalid. Without AM or PM the hour is taken
    // as it stands.
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            hour = -1;
        else
            hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(hour, m.captured(5).toInt());
    QDateTime modified;
    if (date.isValid() && time.isValid())
        modified = QDateTime(date, time, Qt::UTC);
    // The format tells nothing of permissions: what a listing shows may be
    // read and written.
    const int perms = 0644;
    return FtpUrlInfo(name, perms, QString(), QString(), size, modified, QDateTime(), isDir, !isDir,
                      false, true, true, false);
}

} // namespace

FtpUrlInfo FtpUrlInfo::fromListLine(const QString &line, const QDate &todayIn, bool checkName)
{
    // Unix lines open with a type letter and DOS lines with the month's digits, so the first
    // character picks the parser.
    if (!line.isEmpty() && line.at(0).isDigit())
        return fromDosLine(line, checkName);
    // type+mode links owner group size month day year-or-time name...
    static const QRegularExpression re(QStringLiteral(
        "^([-dlcbps])([-rwxsStT]{9})[+.@]?\\s+\\d+\\s+(\\S+)\\s+(\\S+)\\s+(\\d+)\\s+"
        "([A-Za-z]{3})\\s+(\\d{1,2})\\s+(\\d{1,2}:\\d{2}|\\d{4})\\s(.*)$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return {};
    const QChar type = m.captured(1).at(0);
    QString name = m.captured(9);
    // Servers pad the year column with a space before the name.
    if (m.captured(8).size() == 4 && name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    const bool symLink = type == QLatin1Char('l');
    // A link is listed as "name -> target". The target is cut off before the name check, since a
    // "/" in it would get the whole link refused.
    if (symLink) {
        const int arrow = name.indexOf(QLatin1String(" -> "));
        if (arrow >= 0)
            name.truncate(arrow);
    }
    if (checkName && !isSafeEntryName(name))
        return {};
    if (name.isEmpty())
        return {};

    bool sizeOk = false;
    const qint64 size = m.captured(5).toLongLong(&sizeOk);
    if (!sizeOk)
        return {};
    const int month = monthNumber(m.captured(6));
    const int day = m.captured(7).toInt();
    const QString yearOrTime = m.captured(8);
    const QDate today = todayIn.isValid() ? todayIn : QDate::currentDate();
    QDateTime modified;
    if (month > 0) {
        if (yearOrTime.contains(QLatin1Char(':'))) {
            // The "hh" format needs two digits, so "9:05" is padded to "09:05" first.
            const QTime time = QTime::fromString(yearOrTime.rightJustified(5, QLatin1Char('0')),
                                                 QStringLiteral("hh:mm"));
            // "ls" shows the time for dates within the last six months: a date
            // after today lies in the previous year.
            int year = today.year();
            // One day of slack allows for a server whose clock is ahead: with today at 10 March
            // 2024, "Mar 11" stays in 2024 and "Mar 12" goes to 2023.
            QDate date(year, month, day);
            if (date.isValid() && date > today.addDays(1))
                date = QDate(year - 1, month, day);
            if (date.isValid() && time.isValid())
                modified = QDateTime(date, time, Qt::UTC);
        } else {
            const QDate date(yearOrTime.toInt(), month, day);
            if (date.isValid())
                modified = QDateTime(date, QTime(0, 0), Qt::UTC);
        }
    }
    const QString mode = m.captured(2);
    const int perms = permissionBits(mode);
    // The last three flags come from the owner's bits alone, whoever is logged in. A link, device,
    // pipe or socket is neither directory nor file.
    return FtpUrlInfo(name, perms, m.captured(3), m.captured(4), size, modified, QDateTime(),
                      type == QLatin1Char('d'), type == QLatin1Char('-'), symLink,
                      perms & 0200, perms & 0400, perms & 0100);
}

QList<FtpUrlInfo> FtpUrlInfo::parseListing(const QByteArray &listing, const QDate &today)
{
    QList<FtpUrlInfo> result;
    const QList<QByteArray> lines = listing.split('\n');
    for (QByteArray line : lines) {
        // A carriage return left in place would end up in the name and fail its control-character
        // check.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Names are checked here, as checkName keeps its default. A refused line, such as "total
        // 12", is skipped and the rest still read, in the server's order.
        const FtpUrlInfo info = fromListLine(QString::fromUtf8(line), today);
        if (info.isValid())
            result.append(info);
    }
    return result;
}
