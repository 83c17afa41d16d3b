#pragma once

#include <QMetaType>
#include <QString>

namespace Velnor::Tolvek
{
	/** The kinds of contact-list entries, as ICLEntry::EntryKind () gives
	 * them; every other value is an ordinary contact.
	 */
	enum EntryKind
	{
		EntryKindContact = 0,
		EntryKindRoom = 1,
		EntryKindParticipant = 2
	};

	/** Presence states; the last four are XMPP's presence show values.
	 */
	enum State
	{
		SOffline = 0,
		SOnline = 1,
		SAway = 2,
		SXA = 3,
		SDND = 4,
		SChat = 5
	};

	struct EntryStatus
	{
		State State_ = SOffline;
		QString StatusText_;

		friend bool operator== (const EntryStatus& a, const EntryStatus& b)
		{
			return a.State_ == b.State_ && a.StatusText_ == b.StatusText_;
		}

		friend bool operator!= (const EntryStatus& a, const EntryStatus& b)
		{
			return !(a == b);
		}
	};

	/** A status the user defined and named.
	 */
	struct CustomStatus
	{
		QString Name_;
		State State_ = SOnline;
		QString Text_;
	};

	/** Additional_ keys of the host's notification entities: the entry the
	 * event belongs to and, for a room participant, the participant.
	 *
	 * Made at run time, not as literals: an entity keeps its keys after the
	 * module that made it is unloaded, and a literal's text lies in that module.
	 */
	const QString EntityKeySourceID { QLatin1String { "org.VN.Plugins.Tolvek.SourceID" } };
	const QString EntityKeySubSourceID { QLatin1String { "org.VN.Plugins.Tolvek.SubSourceID" } };
}

Q_DECLARE_METATYPE (Velnor::Tolvek::EntryStatus)
