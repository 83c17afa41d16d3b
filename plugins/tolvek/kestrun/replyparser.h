#pragma once

#include <QList>
#include <QString>
#include "feedmode.h"
#include "tweet.h"

namespace Velnor::Tolvek::Kestrun
{
	/** A parsed status and the address of its author's avatar.
	 */
	struct ParsedStatus
	{
		Tweet_ptr Tweet_;
		QString AvatarUrl_;
	};

	/** The longest status text that photo anchors make, in characters.
	 */
	constexpr int MaxAnchoredTextLength = 16384;

	/** Reads a reply body of the service as statuses, oldest first.
	 *
	 * After a search the statuses are the "statuses" list of the top-level
	 * object, otherwise the top level is the list. Status texts are escaped
	 * before the photo anchors go in; ids are read exactly. Photo anchors
	 * replace the short addresses found in the text as it came, each once.
	 */
	QList<ParsedStatus> ParseStatuses (const QByteArray& body, FeedMode mode);

	/** The status id of a JSON number's text: a whole number from 0 to 2^64-1, or 0.
	 */
	qulonglong ParseStatusId (const QByteArray& numberText, bool *ok = nullptr);

	/** The "created_at" time of the service, as it reads, in local time.
	 */
	QDateTime ParseCreatedAt (const QString& text);
}
