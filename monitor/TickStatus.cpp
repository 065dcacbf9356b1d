/*
 * Composes the panel text for one poll tick from the connection text, the PLC stop flag and the
 * list of failed block reads.
 */
#include "monitor/TickStatus.h"

#include "plc/Link.h"

QString BlockName(const skid::Block& block) {
    const QChar media(static_cast<char16_t>(block.media));
    // Media 'R', first 100 and count 22 give "R100..R121"; a count of 0 or 1 gives just "R100".
    if (block.count <= 1) return QString("%1%2").arg(media).arg(block.first);
    return QString("%1%2..%1%3").arg(media).arg(block.first).arg(block.first + block.count - 1);
}

QString TickStatusText(const QString& connectionStatus, bool plcStopped,
                       const std::vector<BlockFailure>& failures) {
    QString text;
    if (plcStopped) text = "PLC stopped";
    // With no failures, a stopped PLC hides the connection text; three failures give "Read …: …
    // (+2 more)".
    if (failures.empty()) return plcStopped ? text : connectionStatus;
    if (!text.isEmpty()) text += "; ";
    const BlockFailure& first = failures.front();
    text += QString("Read %1 failed: %2")
                .arg(BlockName(first.block), QString::fromLatin1(LinkMessage(first.code)));
    if (failures.size() > 1) text += QString(" (+%1 more)").arg(failures.size() - 1);
    return text;
}
