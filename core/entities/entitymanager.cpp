#include "entities/entitymanager.h"
#include <stdexcept>
#include <QUrl>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/idownload.h>
#include <interfaces/ientityhandler.h>
#include <util/sll/slotclosure.h>
#include <util/sll/concat.h>
#include <util/util/util.h>
#include "core.h"
#include "entities/externalhandler.h"
#include "entities/handlerchoicedialog.h"
#include "shell/xmlsettingsmanager.h"
#include "pluginmanager/pluginmanager.h"

namespace Velnor
{
	namespace
	{
		enum class Operation
		{
			Handle,
			Delegate
		};

		void WarnEarly (const char *func, const char *text, const Entity& e)
		{
			qWarning () << func << text << e.Payload_;
			qWarning () << e.Additional_;
		}

		/** Whether a query may look at the plug-ins now; warns when it comes
		 * before the first initialisation stage is done. Once the plug-in
		 * manager is gone (after the core's release) nothing can take an
		 * entity, and that is no reason for a warning.
		 */
		bool MayQuery (const char *func, const Entity& e)
		{
			const auto pm = Core::Instance ().GetPluginManager ();
			if (!pm)
				return false;
			if (pm->GetInitStage () != PluginManager::NotStarted)
				return true;

			WarnEarly (func, "called before first initialization stage is complete with", e);
			return false;
		}

		/** Defers the request to the first stage change after which the first
		 * initialisation stage is done; false when the request may run now.
		 */
		bool CheckInitStage (const Entity& e, QObject *desired, Operation op)
		{
			const auto pm = Core::Instance ().GetPluginManager ();
			if (!pm)
				return false;
			if (pm->GetInitStage () != PluginManager::NotStarted)
				return true;

			WarnEarly (Q_FUNC_INFO, "got an entity handle request before first init is complete:", e);

			QPointer<QObject> desiredGuard { desired };
			// The closure stays connected until its deferred deletion: later
			// stage changes of the same Init must not replay the entity again.
			const auto done = std::make_shared<bool> (false);
			const auto closure = new Util::SlotClosure<Util::ChoiceDeletePolicy>
			{
				[pm, op, e, desired, desiredGuard, done]
				{
					if (*done)
						return Util::ChoiceDeletePolicy::Delete::Yes;
					if (pm->GetInitStage () == PluginManager::NotStarted)
						return Util::ChoiceDeletePolicy::Delete::No;

					*done = true;

					// A desired object that has gone meanwhile is not used.
					const auto target = desired && !desiredGuard ? nullptr : desired;
					if (!desired || target)
					{
						EntityManager em;
						if (op == Operation::Handle)
							em.HandleEntity (e, target);
						else
							em.DelegateEntity (e, target);
					}
					return Util::ChoiceDeletePolicy::Delete::Yes;
				},
				pm
			};
			QObject::connect (pm,
					&PluginManager::initStageChanged,
					closure,
					&Util::SlotClosureBase::run);
			return false;
		}

		template<typename T, typename F>
		QObjectList GetSubtype (const Entity& e, const QStringList& ignored, F query)
		{
			const auto pm = Core::Instance ().GetPluginManager ();

			QMap<int, QObjectList> groups;
			int maxDropLower = 0;
			bool anyDropLower = false;
			for (const auto object : pm->GetAllRootsOfInterface<T*> ())
			{
				const auto casted = qobject_cast<T*> (object);
				HandleTestResult result;
				try
				{
					result = query (casted, Entity { e });
				}
				catch (const std::exception& ex)
				{
					qWarning () << Q_FUNC_INFO
							<< "could not query"
							<< ex.what ()
							<< object;
					continue;
				}
				catch (...)
				{
					qWarning () << Q_FUNC_INFO
							<< "could not query"
							<< object;
					continue;
				}

				if (result.Priority_ <= 0)
					continue;

				if (result.DropLower_)
				{
					maxDropLower = anyDropLower ? std::max (maxDropLower, result.Priority_) : result.Priority_;
					anyDropLower = true;
				}
				groups [result.Priority_] << object;
			}

			if (anyDropLower)
			{
				for (auto it = groups.begin (); it != groups.end (); )
				{
					if (it.key () < maxDropLower)
						it = groups.erase (it);
					else
						++it;
				}
			}

			auto result = Util::Concat (groups);
			for (auto it = result.begin (); it != result.end (); )
			{
				const auto info = qobject_cast<IInfo*> (*it);
				if (info && ignored.contains (QString::fromLatin1 (info->GetUniqueID ())))
					it = result.erase (it);
				else
					++it;
			}
			return result;
		}

		QObjectList GetObjects (const Entity& e, int *downloaders, int *handlers)
		{
			if (Core::Instance ().IsShuttingDown ())
				return {};

			const auto& ignored = e.Additional_.value ("IgnorePlugins").toStringList ();

			QObjectList result;
			if (!(e.Parameters_ & HandleOnly))
			{
				const auto& found = GetSubtype<IDownload> (e, ignored,
						[] (IDownload *dl, const Entity& entity) { return dl->CouldDownload (entity); });
				if (downloaders)
					*downloaders = found.size ();
				result += found;
			}
			if (!(e.Parameters_ & DownloadOnly))
			{
				const auto& found = GetSubtype<IEntityHandler> (e, ignored,
						[] (IEntityHandler *eh, const Entity& entity) { return eh->CouldHandle (entity); });
				if (handlers)
					*handlers = found.size ();
				result += found;
			}
			return result;
		}

		bool NoHandlersAvailable (const Entity& e, bool externalAllowed)
		{
			if (!externalAllowed)
				return false;
			if (!(e.Parameters_ & UserAction) || (e.Parameters_ & DownloadOnly))
				return false;
			if (!XmlSettingsManager::Instance ().property ("FallbackExternalHandlers").toBool ())
				return false;

			const auto& url = e.Payload_.toUrl ();
			if (url.scheme ().isEmpty ())
				return false;

			if (e.Parameters_ & FromEnvironment)
			{
				qWarning () << Q_FUNC_INFO
						<< "refusing to pass again "
						<< url
						<< "to the environment as it was added from there";
				return false;
			}
			if (e.Parameters_ & JustDownloaded)
			{
				qDebug () << Q_FUNC_INFO
						<< "avoiding opening"
						<< url
						<< "by external apps as it is just downloaded from teh internets";
				return false;
			}

			ExternalHandler::Current ().OpenUrl (url);
			return true;
		}

		/** Picks the receivers; false when the entity goes nowhere.
		 */
		bool ChooseReceivers (Entity& e, QObject *desired, bool externalAllowed, QObjectList& candidates)
		{
			int numDownloaders = 0;
			int numHandlers = 0;
			if (desired)
				candidates = { desired };
			else
				candidates = GetObjects (e, &numDownloaders, &numHandlers);

			if (candidates.isEmpty () && !desired)
				return NoHandlersAvailable (e, externalAllowed);

			if (!(e.Parameters_ & UserAction) || (e.Parameters_ & DontAsk))
				return true;

			const bool dontAskSingle = XmlSettingsManager::Instance ()
					.property ("DontAskWhenSingle").toBool ();
			const bool askHandlers = dontAskSingle ? numHandlers > 1 : numHandlers >= 1;
			const bool askDownloaders = (e.Parameters_ & JustDownloaded) ?
					numDownloaders > 1 :
					numDownloaders >= 1;
			const bool ask = askHandlers || askDownloaders || (numHandlers && numDownloaders);
			if (!ask)
				return true;

			HandlerChoiceDialog dialog { Util::GetUserText (e) };
			// Before the entries: the first entry fills the location box.
			dialog.SetFilenameSuggestion (e.Location_);
			for (int i = 0; i < numDownloaders; ++i)
			{
				const auto object = candidates.at (i);
				dialog.Add (qobject_cast<IInfo*> (object), qobject_cast<IDownload*> (object));
			}
			for (int i = numDownloaders; i < numDownloaders + numHandlers; ++i)
			{
				const auto object = candidates.at (i);
				dialog.Add (qobject_cast<IInfo*> (object), qobject_cast<IEntityHandler*> (object));
			}

			if (dialog.exec () != QDialog::Accepted)
				return false;

			const auto selected = dialog.GetSelected ();
			if (!selected)
				return false;

			if (qobject_cast<IDownload*> (selected))
			{
				const auto& location = dialog.GetFilename ();
				if (location.isEmpty ())
					return false;
				e.Location_ = location;
			}

			candidates = { selected };
			return true;
		}
	}

	EntityManager::EntityManager (QObject *parent)
	: QObject { parent }
	{
	}

	IEntityManager::DelegationResult EntityManager::DelegateEntity (Entity e, QObject *desired)
	{
		if (!CheckInitStage (e, desired, Operation::Delegate))
			return {};

		e.Parameters_ |= DownloadOnly;

		QObjectList candidates;
		if (!ChooseReceivers (e, desired, false, candidates))
			return {};

		for (const auto object : candidates)
			if (const auto dl = qobject_cast<IDownload*> (object))
				return { object, dl->AddJob (e) };
		return {};
	}

	bool EntityManager::HandleEntity (Entity e, QObject *desired)
	{
		if (!CheckInitStage (e, desired, Operation::Handle))
			return false;

		QObjectList candidates;
		if (!ChooseReceivers (e, desired, true, candidates) || candidates.isEmpty ())
			return false;

		if (!(e.Parameters_ & HandleOnly))
			for (const auto object : candidates)
				if (const auto dl = qobject_cast<IDownload*> (object))
				{
					dl->AddJob (e);
					return true;
				}

		if (e.Parameters_ & DownloadOnly)
			return false;

		for (const auto object : candidates)
			if (const auto eh = qobject_cast<IEntityHandler*> (object))
				eh->Handle (e);
		return true;
	}

	bool EntityManager::CouldHandle (const Entity& e)
	{
		if (!MayQuery (Q_FUNC_INFO, e))
			return false;
		return !GetObjects (e, nullptr, nullptr).isEmpty ();
	}

	QList<QObject*> EntityManager::GetPossibleHandlers (const Entity& e)
	{
		if (!MayQuery (Q_FUNC_INFO, e))
			return {};
		return GetObjects (e, nullptr, nullptr);
	}
}
