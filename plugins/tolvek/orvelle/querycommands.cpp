/*
 * Answers commands that ask for vCards, client versions, times, service discovery, pings and last
 * activity. Each resolves the typed IDs to entries, asks the target or its account for the needed
 * interface and posts a message if that is absent. Answers may come later: WaitOnce then ties a
 * callback to a signal. For vCards and times the callback runs the whole command again with the
 * same Waits, which prevents repeated notes and requests. ForResolved reports unknown IDs, while
 * discovery and last activity also work with IDs that name no entry.
 */
#include "querycommands.h"
#include <limits>
#include <memory>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtDebug>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iaccountqueries.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/ientryqueries.h>
#include <interfaces/tolvek/imucentry.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sll/slotclosure.h>
#include <util/sll/urloperator.h>
#include <util/util/util.h>
#include "commonutil.h"
#include "waitonce.h"

namespace Velnor::Tolvek::Orvelle
{
	// Object name of the timer that ends a version wait, by which findChild can pick it out.
	const char *const VersionTimerName = "OrvelleVersionTimer";

	namespace
	{
		struct Target
		{
			// Kept as typed, since the messages name the target by it.
			QString Id_;
			ICLEntry *Entry_;
		};

		// The typed IDs with the entries they name (null for none); in a room
		// nothing typed and nobody written means nobody.
		QList<Target> ResolveIds (ICLEntry *entry, const QString& text)
		{
			auto ids = GetIds (entry, text);
			if (ids.isEmpty ())
			{
				if (entry->EntryKind () == EntryKindRoom)
					return {};
				// In a chat with one peer, no ID means that peer.
				ids << entry->VisibleId ();
			}

			const auto& participants = GetParticipants (qobject_cast<IMUCEntry*> (entry->AsObject ()));
			QList<Target> result;
			for (const auto& id : ids)
				result.push_back ({ id, ResolveEntry (id.trimmed (), participants, entry->OwningAccount (), entry) });
			return result;
		}

		// Runs the step for each typed ID that names an entry and reports the others.
		template<typename Step>
		void ForResolved (IProxyObject *proxy, ICLEntry *entry, const QString& text, Step step)
		{
			// The step runs at once within the loop, so it may capture locals by reference;
			// callbacks it leaves behind may not.
			for (const auto& [id, target] : ResolveIds (entry, text))
				if (target)
					step (id, target);
				else
					InjectServiceMessage (proxy, entry, QObject::tr ("Unable to resolve %1.").arg (Emphasized (id)));
		}

		template<typename T>
		T* InterfaceOf (ICLEntry *target)
		{
			const auto obj = target->AsObject ();
			return obj ? qobject_cast<T*> (obj) : nullptr;
		}

		// Accepts a null entry, as Last has when an ID names nobody.
		QObject* ObjectOf (ICLEntry *entry)
		{
			return entry ? entry->AsObject () : nullptr;
		}

		// What one typed /vcard or /time command has done for each target over its re-runs.
		struct Waits
		{
			// Targets with a vCard callback still outstanding. A QPointer turns null when its
			// object dies, so a new object at the same address is not mistaken for the old one.
			QList<QPointer<QObject>> Waiting_;
			// Targets whose missing vCard has been announced; never removed, so the note appears
			// once per command.
			QList<QPointer<QObject>> Noted_;
			// Targets already asked for their time; never removed, so each is asked once per
			// command.
			QList<QPointer<QObject>> Requested_;
		};
		using Waits_ptr = std::shared_ptr<Waits>;

		// Gives finished HTML, with text escaped here, or nothing for an empty value so that
		// VCardLines leaves out the whole line.
		std::optional<QString> VCardValue (const QVariant& value)
		{
			switch (value.type ())
			{
			case QVariant::String:
			{
				const auto& text = value.toString ();
				return text.isEmpty () ? std::optional<QString> {} : Util::Escape (text);
			}
			case QVariant::StringList:
			{
				auto items = value.toStringList ();
				if (items.isEmpty ())
					return {};
				for (auto& item : items)
					item = Util::Escape (item);
				return HtmlList (items);
			}
			case QVariant::Date:
			{
				const auto& date = value.toDate ();
				if (!date.isValid ())
					return {};
				// A default QLocale follows the application's locale, so the date is written the
				// way the user expects.
				return Util::Escape (QLocale {}.toString (date, QLocale::LongFormat));
			}
			case QVariant::Image:
			{
				const auto& image = value.value<QImage> ();
				if (image.isNull ())
					return {};
				return "<img src='" + Util::GetAsBase64Src (image) + "' alt=''/>";
			}
			default:
				// An unknown type is shown by its type name, so the field does not vanish
				// silently.
				return QObject::tr ("unhandled data type ") + Util::Escape (QString::fromLatin1 (value.typeName ()));
			}
		}

		QStringList VCardLines (const QList<QPair<QString, QVariant>>& info)
		{
			QStringList lines;
			for (const auto& [title, value] : info)
			{
				if (value.isNull ())
					continue;
				if (const auto& shown = VCardValue (value))
					lines << "<strong>" + Util::Escape (title) + ":</strong> " + *shown;
			}
			return lines;
		}

		// Prints the vCard if it has data, else waits for an update and then runs again for all
		// typed IDs. If A and B both lack data and A is updated, A leaves Waiting_ and is looked
		// at again, while B is still in it and gets no second callback.
		void RunVCard (IProxyObject *proxy, ICLEntry *entry, const QString& text, const Waits_ptr& waits)
		{
			ForResolved (proxy, entry, text, [&] (const QString& id, ICLEntry *target)
			{
				const auto meta = InterfaceOf<IMetaInfoEntry> (target);
				if (!meta)
				{
					InjectServiceMessage (proxy, entry,
							QObject::tr ("%1 doesn't support extended metainformation.").arg (Emphasized (id)));
					return;
				}

				const auto& lines = VCardLines (meta->MetaInfo ());
				if (!lines.isEmpty ())
				{
					InjectServiceMessage (proxy, entry, Util::Escape (id) + ":<br/>" + HtmlList (lines));
					return;
				}

				const auto targetObj = target->AsObject ();
				// Kept apart from Waiting_, which loses the target on each update: a second empty
				// update starts a new wait without a second note.
				if (!waits->Noted_.contains (targetObj))
				{
					waits->Noted_ << targetObj;
					InjectServiceMessage (proxy, entry, Util::Escape (id) + ": " +
							QObject::tr ("no information, would wait for next vcard update..."));
				}
				if (waits->Waiting_.contains (targetObj))
					return;
				waits->Waiting_ << targetObj;
				// The callback runs after this function has returned, so it captures by value; the
				// copied shared pointer keeps Waits alive. The object list holds the entry's
				// object, since the callback uses that entry.
				WaitOnce (targetObj, SIGNAL (vcardUpdated ()), { entry->AsObject () },
						[proxy, entry, text, waits, targetObj]
						{
							// Has to come before the re-run, which would otherwise find the target
							// still waiting and not listen again.
							waits->Waiting_.removeAll (targetObj);
							RunVCard (proxy, entry, text, waits);
						});
			});
		}

		// Shows one variant's client data, first asking for the version if it is unknown and wait
		// is true. The later call passes false, so it prints what is there and cannot wait again.
		// If no request can be made, the known data is printed at once.
		void ShowVersionVariant (IProxyObject *proxy, ICLEntry *entry, const QString& name,
				ICLEntry *target, const QString& variant, bool wait)
		{
			const auto targetObj = target->AsObject ();
			const auto queriable = InterfaceOf<IHaveQueriableVersion> (target);
			const auto& info = target->ClientInfo (variant);

			if (wait && !info.contains ("client_version") && queriable)
				if (const auto pending = queriable->RequestVersion (variant))
				{
					// The callback uses both entries, so both objects go into the list.
					const auto closure = WaitOnce (pending, SIGNAL (versionReceived ()), { entry->AsObject (), targetObj },
							[=] { ShowVersionVariant (proxy, entry, name, target, variant, false); });
					// As a child of the closure the timer dies with it, so it cannot fire for a
					// wait that is gone.
					const auto timer = new QTimer { closure };
					timer->setObjectName (VersionTimerName);
					timer->setSingleShot (true);
					// A coarse timer may end the wait up to 5 % early.
					timer->setTimerType (Qt::PreciseTimer);
					// A timeout runs the same closure as the signal, so a silent peer still gets
					// its message after VersionWaitMs.
					QObject::connect (timer, &QTimer::timeout, closure, &Util::SlotClosureBase::run);
					timer->start (VersionWaitMs);
					return;
				}

			const std::initializer_list<std::pair<const char*, QString>> keys
			{
				{ "client_type", QObject::tr ("Type") },
				{ "client_name", QObject::tr ("Name") },
				{ "client_version", QObject::tr ("Version") },
				{ "client_os", QObject::tr ("OS") }
			};
			QStringList lines;
			for (const auto& [key, label] : keys)
			{
				const auto& value = info.value (key).toString ();
				if (!value.isEmpty ())
					lines << "<strong>" + label + ":</strong> " + Util::Escape (value);
			}

			// A named variant is shown as ID/variant. An unnamed one uses the typed name if it is
			// the sole resource, else the ID with a bare slash to tell it from the others.
			const auto& header = !variant.isEmpty () ?
					target->VisibleId () + "/" + variant :
					target->EntryResources ().size () == 1 ? name : target->VisibleId () + "/";
			InjectServiceMessage (proxy, entry,
					QObject::tr ("Client information for %1:").arg (Util::Escape (header)) +
					(lines.isEmpty () ? QObject::tr ("no information available.") : HtmlList (lines)));
		}

		// An offset beyond 32 bits is no time zone: taken as none.
		qint64 TimeZoneOffset (const QVariant& value)
		{
			// A value that is not a number converts to 0 and so also counts as no offset.
			const auto offset = value.toLongLong ();
			return offset < std::numeric_limits<qint32>::min () || offset > std::numeric_limits<qint32>::max () ?
					0 :
					offset;
		}

		QString TimeBlock (IProxyObject *proxy, const QString& name, const QDateTime& time, qint64 offset)
		{
			// The given time is the peer's local time, so UTC is that time minus the offset: 15:00
			// with 7200 seconds gives 13:00 UTC.
			const QStringList items
			{
				QObject::tr ("Local time: %1").arg (Util::Escape (proxy->FormatDateTime (time))),
				QObject::tr ("Timezone: %1").arg (FormatTimeZone (offset)),
				QObject::tr ("UTC time: %1").arg (Util::Escape (proxy->FormatDateTime (time.addSecs (-offset))))
			};
			return QObject::tr ("Current time for %1:").arg (Util::Escape (name)) + HtmlList (items);
		}

		// Prints the times already known and asks for the first missing one; the answer runs the
		// whole command again. With nothing known yet, no time message appears until a later run
		// finds one.
		void RunTime (IProxyObject *proxy, ICLEntry *entry, const QString& text, const Waits_ptr& waits)
		{
			ForResolved (proxy, entry, text, [&] (const QString& id, ICLEntry *target)
			{
				const auto timed = InterfaceOf<IHaveEntityTime> (target);
				if (!timed)
				{
					InjectServiceMessage (proxy, entry,
							QObject::tr ("%1 does not support querying time.").arg (Util::Escape (id)));
					return;
				}

				QStringList blocks;
				// An optional and not a plain string, because an empty variant name is a real
				// value here.
				std::optional<QString> missing;
				for (const auto& variant : target->EntryResources ())
				{
					const auto& info = target->ClientInfo (variant);
					const auto& time = info.value ("client_time").toDateTime ();
					if (!time.isValid ())
					{
						if (!missing)
							missing = variant;
						continue;
					}
					const auto& name = variant.isEmpty () ? id : target->VisibleId () + "/" + variant;
					blocks << TimeBlock (proxy, name, time, TimeZoneOffset (info.value ("client_tzo")));
				}

				// Asked once a command: a peer that answers without a time is not asked again.
				const auto targetObj = target->AsObject ();
				if (missing && !waits->Requested_.contains (targetObj))
				{
					// Marked before the request, so a re-run caused by an immediate answer does
					// not ask again.
					waits->Requested_ << targetObj;
					// Connected before the request goes out, so an answer that arrives during the
					// call is not missed.
					WaitOnce (targetObj, SIGNAL (entityTimeUpdated ()), { entry->AsObject () },
							[proxy, entry, text, waits] { RunTime (proxy, entry, text, waits); });
					timed->RequestEntityTime (*missing);
				}

				if (!blocks.isEmpty ())
					InjectServiceMessage (proxy, entry,
							QObject::tr ("Entity time for %1:").arg (Util::Escape (id)) + HtmlList (blocks));
			});
		}

		QString GetLastActivityPattern (IPendingLastActivityRequest::Context context)
		{
			switch (context)
			{
			case IPendingLastActivityRequest::Context::Activity:
				return QObject::tr ("Last activity of %1: %2.");
			case IPendingLastActivityRequest::Context::LastConnection:
				return QObject::tr ("Last connection of %1: %2.");
			case IPendingLastActivityRequest::Context::Uptime:
				return QObject::tr ("%1's uptime: %2.");
			}

			// Reached for a value outside the enumerators above; the empty pattern tells Last to
			// skip the formatting.
			qWarning () << Q_FUNC_INFO << "unknown context" << static_cast<int> (context);
			return {};
		}
	}

	// Writes an offset in seconds as sign, hours and minutes: -12600 has magnitude 12600, which is
	// 3 hours and 1800 seconds, so the result is -03:30. Zero gives +00:00, and leftover seconds
	// are dropped.
	QString FormatTimeZone (qint64 offsetSecs)
	{
		// Negating as unsigned also works for the lowest qint64, whose positive value does not fit
		// the signed type.
		const auto magnitude = offsetSecs < 0 ?
				0 - static_cast<quint64> (offsetSecs) :
				static_cast<quint64> (offsetSecs);
		// Whole days are removed, so the hours stay between 0 and 23: 90000 seconds gives +01:00.
		const auto ofDay = magnitude % 86400;
		return QString { offsetSecs < 0 ? "-" : "+" } +
				QString { "%1:%2" }
						.arg (ofDay / 3600, 2, 10, QChar { '0' })
						.arg (ofDay % 3600 / 60, 2, 10, QChar { '0' });
	}

	bool ShowVCard (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		// A fresh Waits per typed command: its re-runs share it, while a command typed later
		// starts with its own note and wait.
		if (HaveProxy (proxy, Q_FUNC_INFO) && entry)
			RunVCard (proxy, entry, text, std::make_shared<Waits> ());
		return true;
	}

	bool ShowVersion (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		ForResolved (proxy, entry, text, [proxy, entry] (const QString& id, ICLEntry *target)
				{
					// Each resource is asked and answered on its own, so a slow one does not hold
					// back the others.
					for (const auto& variant : target->EntryResources ())
						ShowVersionVariant (proxy, entry, id, target, variant, true);
				});
		return true;
	}

	bool ShowTime (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (HaveProxy (proxy, Q_FUNC_INFO) && entry)
			RunTime (proxy, entry, text, std::make_shared<Waits> ());
		return true;
	}

	bool Disco (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		const auto accountObj = entry->OwningAccount () ? entry->OwningAccount ()->AsObject () : nullptr;
		// Discovery belongs to the account, so one check before the loop is enough for all IDs.
		const auto disco = accountObj ? qobject_cast<IHaveServiceDiscovery*> (accountObj) : nullptr;
		if (!disco)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("%1's account does not support service discovery.")
					.arg (Util::Escape (entry->DisplayName ())));
			return true;
		}

		// Uses ResolveIds directly, since an ID without an entry, such as a server's, can still be
		// explored as typed.
		for (const auto& [id, resolved] : ResolveIds (entry, text))
		{
			const auto& target = resolved ? resolved->VisibleId () : id;
			const auto sessionObj = disco->OpenDiscoSession ();
			const auto session = qobject_cast<ISDSession*> (sessionObj);
			if (!session)
			{
				InjectServiceMessage (proxy, entry, QObject::tr ("Unable to create service discovery session for %1.")
						.arg (Emphasized (target)));
				// One failed session does not stop the remaining IDs.
				continue;
			}
			session->StartDiscovery (target);
			// Called by name through the meta-object system, so the account needs no C++ interface
			// for it. The session is handed over after discovery has been started.
			QMetaObject::invokeMethod (accountObj, "gotSDSession", Qt::AutoConnection, Q_ARG (QObject*, sessionObj));
		}
		return true;
	}

	bool Ping (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		ForResolved (proxy, entry, text, [proxy, entry] (const QString& id, ICLEntry *target)
				{
					const auto pinger = InterfaceOf<IHavePings> (target);
					// A null result stands both for a missing interface and for a ping that gave
					// no pending object, so one message serves both.
					const auto pending = pinger ? pinger->SendPing ({}) : nullptr;
					if (!pending)
					{
						InjectServiceMessage (proxy, entry, QObject::tr ("%1 does not support pinging.").arg (Util::Escape (id)));
						return;
					}

					// The signal's argument is not passed to the callback, which reads the round
					// trip from the pending object.
					WaitOnce (pending, SIGNAL (replyReceived (int)), { entry->AsObject (), target->AsObject () },
							[proxy, entry, id, pending]
							{
								const auto ping = qobject_cast<IPendingPing*> (pending);
								if (!ping)
								{
									qWarning () << Q_FUNC_INFO << pending << "is no IPendingPing";
									return;
								}
								InjectServiceMessage (proxy, entry, QObject::tr ("Pong from %1: %2 ms.")
										.arg (Util::Escape (id), QString::number (ping->RoundTripMs ())));
							});
				});
		return true;
	}

	bool Last (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		for (const auto& [id, target] : ResolveIds (entry, text))
		{
			// An ID without an entry is asked through the account of the chat it was typed in.
			const auto account = target ? target->OwningAccount () : entry->OwningAccount ();
			const auto accountObj = account ? account->AsObject () : nullptr;
			const auto lastActivity = accountObj ? qobject_cast<ISupportLastActivity*> (accountObj) : nullptr;
			QObject *pending = nullptr;
			// A resolved target is asked for by object, others by the typed ID. A null result,
			// like a missing interface, leads to the message below.
			if (lastActivity)
				pending = target ?
						lastActivity->RequestLastActivity (target->AsObject (), {}) :
						lastActivity->RequestLastActivityById (id);
			if (!pending)
			{
				InjectServiceMessage (proxy, entry, QObject::tr ("%1 does not support last activity.")
						.arg (Util::Escape (id)));
				continue;
			}

			// The target's object is null for an unresolved ID. The callback copies the ID by name
			// because C++17 lambdas cannot capture a structured binding directly.
			WaitOnce (pending, SIGNAL (gotLastActivity ()), { entry->AsObject (), ObjectOf (target) },
					[proxy, entry, id = id, pending]
					{
						const auto request = qobject_cast<IPendingLastActivityRequest*> (pending);
						if (!request)
						{
							qWarning () << Q_FUNC_INFO << pending << "is no IPendingLastActivityRequest";
							return;
						}
						// The pattern depends on the answer's context, so it can be chosen only
						// now. An empty one has no places to fill, so arg is skipped.
						const auto& pattern = GetLastActivityPattern (request->RequestContext ());
						const auto& duration = Util::MakeTimeFromLong (static_cast<quint32> (request->ElapsedSeconds ()));
						InjectServiceMessage (proxy, entry,
								pattern.isEmpty () ? QString {} : pattern.arg (Util::Escape (id), duration));
					});
		}
		return true;
	}
}
