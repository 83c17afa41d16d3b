#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QObject;

namespace Velnor::Tolvek
{
	class IAccount;
	class ICLEntry;
	class IMUCEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	using Participants_t = QHash<QString, ICLEntry*>;

	/** Shows the HTML text in the entry's chat; it is sent to nobody. */
	void InjectServiceMessage (IProxyObject *proxy, ICLEntry *entry, const QString& html);

	/** The room the chat with the entry belongs to, or null. */
	ICLEntry* GetRoomEntry (ICLEntry *entry);

	/** The room's participants by nick; a later equal nick wins. */
	Participants_t GetParticipants (IMUCEntry *room);

	/** The IDs typed one a line after the command word, or else the nick of the
	 * newest message's author.
	 */
	QStringList GetIds (ICLEntry *entry, const QString& text);

	/** The entry the typed ID names, or null. */
	ICLEntry* ResolveEntry (const QString& id, const Participants_t& participants,
			IAccount *account, ICLEntry *current);

	/** The text after the first blank, further blanks and line breaks kept. */
	QString CommandArgument (const QString& text);

	/** The items, already HTML, as a bulleted list. */
	QString HtmlList (const QStringList& items);

	/** The escaped text between <em> and </em>. */
	QString Emphasized (const QString& text);

	/** Whether a handler may run: logs a warning when there is no host proxy. */
	bool HaveProxy (IProxyObject *proxy, const char *func);
}
