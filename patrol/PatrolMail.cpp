/*
 * Builds the three patrol mails. When the before block is known, the change notice diffs it
 * against the after block and writes the result twice: as rows in the plain body and as an HTML
 * table. The failure alert and recovery mail are plain text only, with an empty HTML body.
 */
#include "patrol/PatrolMail.h"

#include <vector>

#include "mail/AlertMail.h"
#include "mail/ChangeNotice.h"
#include "rows/ChangeDetails.h"
#include "rows/ChangeNoticeHtml.h"
#include "rows/RowDiff.h"

namespace navoket {
namespace {

// Stands for the rows when there are none to list.
Text lineWithoutRows(const std::optional<std::vector<RowChange>>& changes) {
    // A known before block with no row changes gives readableRowsAgreeText; an unknown one gives
    // beforeBlockUnknownText.
    return changes ? readableRowsAgreeText() : beforeBlockUnknownText();
}

}  // namespace

PatrolMail changeNoticeMail(const Text& storedVessel, const std::optional<Text>& beforeBlock,
                            const Text& afterBlock) {
    std::optional<std::vector<RowChange>> changes;
    if (beforeBlock) {
        changes = diffBlocks(*beforeBlock, afterBlock);
    }
    const Text subject = changeNoticeSubject(storedVessel);
    const Text text = changeNoticeBody();
    // Only the fallback line gets a CRLF added; the rowChangesText output is used as it stands.
    const Text rows =
        changes && !changes->empty() ? rowChangesText(*changes) : lineWithoutRows(changes) + "\r\n";
    // Plain body: the designed text, a blank line, then the rows. The HTML part gets the same
    // fallback line for when no rows can be listed.
    return PatrolMail{PatrolMailKind::notice, subject, text + "\r\n\r\n" + rows,
                      changeNoticeHtml(subject, text, changes, lineWithoutRows(changes))};
}

PatrolMail failureAlertMail(const Text& vessel, const AlertFacts& facts) {
    return PatrolMail{PatrolMailKind::failureAlert,
                      failureAlertSubject(vessel),
                      failureAlertBody(vessel, facts),
                      {}};
}

PatrolMail recoveryMail(const Text& vessel, const AlertFacts& facts) {
    return PatrolMail{
        PatrolMailKind::recovery, recoveryMailSubject(vessel), recoveryMailBody(vessel, facts), {}};
}

}  // namespace navoket
