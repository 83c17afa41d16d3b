/*
 * Builds the OTR actions of a contact, hands them to the host and turns clicks on them into
 * session toggles or identity checks. Entry2Actions_ ties it together: the first request for an
 * entry's actions fills its record, and the slots search the records to get from the clicked
 * action back to the entry. A record goes when its entry is destroyed or the host reports the
 * actions removed. The areas hook needs no record, since it answers from properties set on each
 * object at creation.
 */
#include "otrhandler.h"
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <interfaces/tolvek/iclentry.h>
#include "authenticator.h"

namespace Velnor::Tolvek::Vossic
{
	namespace
	{
		// Marks the objects made here, so that the areas hook leaves actions of others alone.
		const char * const GoodProp = "Tolvek/Vossic/IsGood";
		const char * const AreasProp = "Tolvek/Vossic/Areas";
		const char * const EntryProp = "Tolvek/Vossic/Entry";
	}

	std::shared_ptr<QAction> CreateToggleAction (QObject *entry, QObject *parent)
	{
		// The action has both a parent and a shared owner. With the handler as parent the record
		// deletes it first, and a deleted QObject takes itself off its parent's list, so it is not
		// deleted twice.
		std::shared_ptr<QAction> action { new QAction { OtrHandler::tr ("Enable OTR"), parent } };
		action->setCheckable (true);
		action->setIcon (QIcon { "vnicons:/plugins/tolvek/plugins/vossic/resources/images/vossic.svg" });
		action->setProperty (GoodProp, true);
		action->setProperty (EntryProp, QVariant::fromValue<QObject*> (entry));
		return action;
	}

	void OtrHandler::CreateActions (QObject *entry)
	{
		EntryActions acts;
		acts.ToggleOtr_ = CreateToggleAction (entry, this);
		acts.ToggleOtr_->setProperty (AreasProp, QStringList { "tabContextMenu", "toolbar" });
		connect (acts.ToggleOtr_.get (), &QAction::triggered, this, &OtrHandler::handleOtrAction);

		acts.ToggleOtrCtx_ = CreateToggleAction (entry, this);
		acts.ToggleOtrCtx_->setProperty (AreasProp, QStringList { "contactListContextMenu" });
		// The two toggles mirror each other through toggled. This cannot loop: checking one checks
		// the other, whose toggled then finds the first already checked, and setChecked emits
		// nothing without a change. Because setChecked does not emit triggered either, one click
		// runs handleOtrAction once.
		connect (acts.ToggleOtrCtx_.get (), &QAction::toggled, acts.ToggleOtr_.get (), &QAction::setChecked);
		connect (acts.ToggleOtrCtx_.get (), &QAction::triggered, this, &OtrHandler::handleOtrAction);
		connect (acts.ToggleOtr_.get (), &QAction::toggled, acts.ToggleOtrCtx_.get (), &QAction::setChecked);

		// setMenu and addAction take no ownership, so the record has to keep the menus and Auth_
		// alive.
		acts.ButtonMenu_ = std::make_shared<QMenu> ();
		acts.ToggleOtr_->setMenu (acts.ButtonMenu_.get ());

		acts.CtxMenu_ = std::make_shared<QMenu> (tr ("OTR"));
		// The host sees the menu through its action: the areas are asked of that.
		for (const auto obj : { static_cast<QObject*> (acts.CtxMenu_.get ()), static_cast<QObject*> (acts.CtxMenu_->menuAction ()) })
		{
			obj->setProperty (GoodProp, true);
			obj->setProperty (AreasProp, QStringList { "contactListContextMenu" });
		}

		acts.Auth_.reset (new QAction { tr ("Authenticate the contact"), this });
		acts.Auth_->setProperty (GoodProp, true);
		acts.Auth_->setProperty (AreasProp, QStringList { "contactListContextMenu" });
		acts.Auth_->setProperty (EntryProp, QVariant::fromValue<QObject*> (entry));
		connect (acts.Auth_.get (), &QAction::triggered, this, &OtrHandler::handleAuthRequested);
		acts.ButtonMenu_->addAction (acts.Auth_.get ());
		acts.CtxMenu_->addAction (acts.Auth_.get ());

		// Connected only for a new record, so that replacing one does not stack a second
		// connection. The lambda uses the entry just as a hash key, because by then the object is
		// being destroyed.
		if (!Entry2Actions_.contains (entry))
			connect (entry, &QObject::destroyed, this, [this, entry] { Entry2Actions_.remove (entry); });
		Entry2Actions_ [entry] = acts;
	}

	void OtrHandler::HandleEntryActionsRequested (const IHookProxy_ptr& proxy, QObject *entry)
	{
		const auto cl = qobject_cast<ICLEntry*> (entry);
		if (!cl || cl->EntryKind () == 1)
			return;

		if (!Entry2Actions_.contains (entry))
			CreateActions (entry);

		const auto& acts = Entry2Actions_ [entry];
		// Appends to what the hook already returns, which keeps actions added by others. Auth_ is
		// not listed, as it is reached through the menus.
		auto list = proxy->GetReturnValue ().toList ();
		list << QVariant::fromValue<QObject*> (acts.ToggleOtr_.get ())
				<< QVariant::fromValue<QObject*> (acts.ToggleOtrCtx_.get ())
				<< QVariant::fromValue<QObject*> (acts.CtxMenu_->menuAction ());
		proxy->SetReturnValue (list);
	}

	void OtrHandler::HandleEntryActionAreasRequested (const IHookProxy_ptr& proxy, QObject *action)
	{
		if (!action || !action->property (GoodProp).toBool ())
			return;
		proxy->SetReturnValue (proxy->GetReturnValue ().toStringList () +
				action->property (AreasProp).toStringList ());
	}

	void OtrHandler::HandleEntryActionsRemoved (QObject *entry)
	{
		// Drops all connections of the entry's destroyed signal to this handler, so a later
		// CreateActions can connect afresh.
		if (Entry2Actions_.remove (entry))
			disconnect (entry, &QObject::destroyed, this, nullptr);
	}

	QObject* OtrHandler::FindEntryOf (QObject *action) const
	{
		// Compares pointers without dereferencing the action; an unknown or null one yields null,
		// and the callers then do nothing.
		for (auto i = Entry2Actions_.begin (); i != Entry2Actions_.end (); ++i)
			if (i->ToggleOtr_.get () == action || i->ToggleOtrCtx_.get () == action || i->Auth_.get () == action)
				return i.key ();
		return nullptr;
	}

	void OtrHandler::handleOtrAction ()
	{
		const auto action = qobject_cast<QAction*> (sender ());
		// The entry is found through its record, which goes when the entry goes.
		const auto entry = qobject_cast<ICLEntry*> (FindEntryOf (action));
		if (!entry)
			return;
		// QAction changes its checked state before it emits triggered, so this is already the
		// state the user wants.
		ToggleOtr (entry, action->isChecked ());
	}

	void OtrHandler::handleAuthRequested ()
	{
		// The question below runs a nested event loop in which the entry may be deleted. The raw
		// entry pointer is valid only while this guard is set, hence the checks after the question
		// and after ToggleOtr.
		const QPointer<QObject> entryObj { FindEntryOf (sender ()) };
		const auto entry = qobject_cast<ICLEntry*> (entryObj);
		if (!entry)
			return;

		if (!IsOtrEnabled (entryObj))
		{
			const auto answer = QMessageBox::question (nullptr, "Velnor",
					tr ("You need to start a private conversation before authentication can take place. "
						"Do you want to start it?"),
					QMessageBox::Yes | QMessageBox::No);
			if (answer != QMessageBox::Yes || !entryObj)
				return;
			ToggleOtr (entry, true);
			if (!entryObj)
				return;
		}

		// An authenticator already registered for the entry is used again instead of making a
		// second one.
		auto auth = Auths_.value (entry);
		if (!auth)
			auth = CreateAuthForEntry (entry);
		auth->Initiate ();
	}
}
