/*
 * Decides who receives an entity and passes it on, asking the user where the flags and settings
 * call for it. A request first passes an initialisation check, which may park it until the
 * plug-ins are ready. Candidates then come from the routing functions, may be narrowed to one by a
 * dialog, and are finally delivered. Pure queries share the candidate search but warn and give an
 * empty answer when they come too early, instead of waiting.
 */
#include "entities/entitymanager.h"
#include <util/util/signature.h>
#include <stdexcept>
#include <QUrl>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/idownload.h>
#include <interfaces/ientityhandler.h>
#include <util/sll/slotclosure.h>
#include <util/util/util.h>
#include "entities/entityrouting.h"
#include "entities/externalhandler.h"
#include "entities/handlerchoicedialog.h"
#include "shell/xmlsettingsmanager.h"
#include "pluginmanager/pluginmanager.h"

namespace Velnor
{
	namespace
	{
		void WarnEarly (const char *func, const char *text, const Entity& e)
		{
			qWarning () << func << text << e.Payload_;
			qWarning () << e.Additional_;
		}

		// Last resort for an entity without candidates: true means that its URL was passed to the
		// external handler. It takes a user action that is not download-only, the
		// "FallbackExternalHandlers" setting, and a payload that converts to a URL with a scheme.
		// A bare path such as "/tmp/a.txt" has no scheme and stops here.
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

			// An entity that came from the environment would otherwise be sent straight back to
			// where it came from.
			if (e.Parameters_ & FromEnvironment)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "refusing to pass again "
						<< url
						<< "to the environment as it was added from there";
				return false;
			}
			if (e.Parameters_ & JustDownloaded)
			{
				qDebug () << VELNOR_FUNC_INFO
						<< "avoiding opening"
						<< url
						<< "by external apps as it is just downloaded from teh internets";
				return false;
			}

			ExternalHandler::Current ().OpenUrl (url);
			return true;
		}

	}

	// The shutdown callback is called without a check, so it must hold a function. The
	// notification callback may be empty and is tested before use.
	EntityManager::EntityManager (PluginManager *pm, std::function<bool ()> isShuttingDown,
			std::function<bool (const Entity&)> showUnhandledNotification, QObject *parent)
	: QObject { parent }
	, PM_ { pm }
	, IsShuttingDown_ { std::move (isShuttingDown) }
	, ShowUnhandledNotification_ { std::move (showUnhandledNotification) }
	{
	}

	/** Whether a query may look at the plug-ins now; warns when it comes
	 * before the first initialisation stage is done. Once the plug-in
	 * manager is gone (after the core's release) nothing can take an
	 * entity, and that is no reason for a warning.
	 */
	bool EntityManager::MayQuery (const char *func, const Entity& e) const
	{
		if (!PM_)
			return false;
		if (PM_->GetInitStage () != PluginManager::NotStarted)
			return true;

		WarnEarly (func, "called before first initialization stage is complete with", e);
		return false;
	}

	/** Defers the request to the first stage change after which the first
	 * initialisation stage is done; false when the request may run now.
	 */
	bool EntityManager::CheckInitStage (const Entity& e, QObject *desired, bool delegate)
	{
		const auto pm = PM_.data ();
		if (!pm)
			return false;
		if (pm->GetInitStage () != PluginManager::NotStarted)
			return true;

		WarnEarly (VELNOR_FUNC_INFO, "got an entity handle request before first init is complete:", e);

		// The raw pointer tells whether a receiver was asked for, and the guard tells whether it
		// still exists. Both are needed, since a null guard alone could mean either case.
		QPointer<QObject> desiredGuard { desired };
		// The closure stays connected until its deferred deletion: later
		// stage changes of the same Init must not replay the entity again.
		const auto done = std::make_shared<bool> (false);
		const auto closure = new Util::SlotClosure<Util::ChoiceDeletePolicy>
		{
			[pm, delegate, e, desired, desiredGuard, done, isShuttingDown = IsShuttingDown_,
					showUnhandled = ShowUnhandledNotification_]
			{
				if (*done)
					return Util::ChoiceDeletePolicy::Delete::Yes;
				if (pm->GetInitStage () == PluginManager::NotStarted)
					return Util::ChoiceDeletePolicy::Delete::No;

				*done = true;

				// A desired object that has gone meanwhile is not used.
				const auto target = desired && !desiredGuard ? nullptr : desired;
				// Runs when no receiver was asked for or when the one asked for is still alive. If
				// it has been destroyed, the entity is dropped rather than offered to other
				// plug-ins.
				if (!desired || target)
				{
					// A temporary manager built from the captured copies does the work, so the
					// closure does not depend on the manager that took the request. The caller has
					// long had its empty or false answer, and the result of this late run is
					// discarded.
					EntityManager em { pm, isShuttingDown, showUnhandled };
					if (delegate)
						em.DelegateEntity (e, target);
					else
						em.HandleEntity (e, target);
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

	// Leaves the counters untouched when nothing may be routed, so callers must set them to zero
	// first.
	QObjectList EntityManager::GetObjects (const Entity& e, int *downloaders, int *handlers) const
	{
		if (!PM_ || IsShuttingDown_ ())
			return {};
		return EntityRouting::FindReceivers (PM_->GetAllPlugins (), e, downloaders, handlers);
	}

	/** Picks the receivers; false when the entity goes nowhere.
	 */
	bool EntityManager::ChooseReceivers (Entity& e, QObject *desired, bool externalAllowed, QObjectList& candidates) const
	{
		int numDownloaders = 0;
		int numHandlers = 0;
		// A desired receiver is taken as it is, without asking whether it claims the entity. Both
		// counts stay zero, so no dialog appears for it either.
		if (desired)
			candidates = { desired };
		else
			candidates = GetObjects (e, &numDownloaders, &numHandlers);

		// True with an empty list means that the entity went to the external handler, so a caller
		// must look at the list as well as at the result.
		if (candidates.isEmpty () && !desired)
			return NoHandlersAvailable (e, externalAllowed);

		if (!(e.Parameters_ & UserAction) || (e.Parameters_ & DontAsk))
			return true;

		const bool dontAskSingle = XmlSettingsManager::Instance ()
				.property ("DontAskWhenSingle").toBool ();
		// With "DontAskWhenSingle" on, a lone handler is used without a question, while two bring
		// up the dialog. A downloader normally brings it up even when alone; for a just downloaded
		// entity it takes two, or one downloader together with one handler.
		const bool askHandlers = dontAskSingle ? numHandlers > 1 : numHandlers >= 1;
		const bool askDownloaders = (e.Parameters_ & JustDownloaded) ?
				numDownloaders > 1 :
				numDownloaders >= 1;
		const bool ask = askHandlers || askDownloaders || (numHandlers && numDownloaders);
		if (!ask)
			return true;

		HandlerChoiceDialog dialog { Util::GetUserText (e), PM_ };
		// Before the entries: the first entry fills the location box.
		dialog.SetFilenameSuggestion (e.Location_);
		// Relies on the search putting downloaders before handlers: with 2 downloaders and 1
		// handler, indexes 0 and 1 are added as downloaders and index 2 as a handler.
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
			// This may open a directory picker. Without a location the whole request is given up,
			// and nothing is delivered.
			const auto& location = dialog.GetFilename ();
			if (location.isEmpty ())
				return false;
			e.Location_ = location;
		}

		candidates = { selected };
		return true;
	}

	IEntityManager::DelegationResult EntityManager::DelegateEntity (Entity e, QObject *desired)
	{
		if (!CheckInitStage (e, desired, true))
			return {};

		// Must be set before the candidates are chosen: it keeps handlers out of the search, and
		// so out of the dialog.
		e.Parameters_ |= DownloadOnly;

		QObjectList candidates;
		if (!ChooseReceivers (e, desired, false, candidates))
			return {};
		return EntityRouting::DeliverDownload (candidates, e);
	}

	bool EntityManager::HandleEntity (Entity e, QObject *desired)
	{
		if (!CheckInitStage (e, desired, false))
			return false;

		QObjectList candidates;
		// The entity is a copy, so a location chosen in the dialog does not reach the caller's
		// object. When nothing can be delivered, a notification without a desired receiver still
		// gets a chance through the callback, whose answer becomes the result.
		if (!ChooseReceivers (e, desired, true, candidates) || candidates.isEmpty ())
			return !desired &&
					e.Mime_ == QLatin1String ("x-velnor/notification") &&
					!IsShuttingDown_ () &&
					ShowUnhandledNotification_ &&
					ShowUnhandledNotification_ (e);
		return EntityRouting::Deliver (candidates, e);
	}

	bool EntityManager::CouldHandle (const Entity& e)
	{
		if (!MayQuery (VELNOR_FUNC_INFO, e))
			return false;
		return !GetObjects (e, nullptr, nullptr).isEmpty ();
	}

	QList<QObject*> EntityManager::GetPossibleHandlers (const Entity& e)
	{
		if (!MayQuery (VELNOR_FUNC_INFO, e))
			return {};
		return GetObjects (e, nullptr, nullptr);
	}
}
