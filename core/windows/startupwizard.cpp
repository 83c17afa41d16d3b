/*
 * Gathers the wizard pages that plug-ins offer, numbers them from 1 and shows them, with a type
 * choice page in front when basic and advanced pages are mixed. The chosen type is kept in the
 * wizard, and page navigation reads it at each step to pass over pages of a higher type. On
 * acceptance, pages that were not visited are disconnected first, and the restart check and
 * deletion follow from the event loop.
 */
#include "windows/startupwizard.h"
#include <algorithm>
#include <QMessageBox>
#include <QtDebug>
#include <interfaces/istartupwizard.h>
#include <util/util/signature.h>
#include "windows/wizardtypechoicepage.h"

namespace Velnor
{
	namespace
	{
		int GetPageType (const QObject *page)
		{
			// A page without the property gives 0 here, so it counts as Basic.
			return page->property ("WizardType").toInt ();
		}
	}

	StartupWizard::StartupWizard (const QList<QObject*>& plugins, std::function<void ()> restart, QWidget *parent)
	: QWizard { parent }
	, Restart_ { std::move (restart) }
	{
		setWindowTitle (tr ("Startup wizard"));
		setWizardStyle (QWizard::ModernStyle);

		handleTypeChanged (Type_);

		for (const auto plugin : plugins)
			if (const auto isw = qobject_cast<IStartupWizard*> (plugin))
				Pages_ << isw->GetWizardPages ();
		// The type checks and InstallPages dereference every entry, so null pages must go first.
		Pages_.removeAll (nullptr);

		if (Pages_.isEmpty ())
		{
			// Deletion waits for the event loop because the constructor is still running. The
			// wizard therefore has to be created with new, and a caller must not keep the pointer.
			deleteLater ();
			return;
		}

		// Before any page can connect, so that the skipped ones are cut off before they hear of it.
		connect (this,
				&QDialog::accepted,
				this,
				&StartupWizard::dropSkippedPages);
		// Queued, so a page can still set "NeedsRestart" in its own direct handler of accepted
		// before the property is read.
		connect (this,
				&QDialog::accepted,
				this,
				&StartupWizard::handleAccepted,
				Qt::QueuedConnection);
		connect (this,
				&QDialog::rejected,
				this,
				&StartupWizard::handleRejected,
				Qt::QueuedConnection);

		const bool hasAdvanced = std::any_of (Pages_.begin (), Pages_.end (),
				[] (QWizardPage *page) { return GetPageType (page) == Advanced; });
		const bool hasBasic = std::any_of (Pages_.begin (), Pages_.end (),
				[] (QWizardPage *page) { return GetPageType (page) != Advanced; });

		if (hasBasic && !hasAdvanced)
		{
			InstallPages ();
			show ();
			return;
		}

		if (!hasBasic &&
				QMessageBox::question (this,
						"Velnor",
						tr ("Would you like to set advanced options?"),
						QMessageBox::Yes | QMessageBox::No,
						QMessageBox::NoButton) == QMessageBox::Yes)
		{
			InstallPages ();
			show ();
			return;
		}

		const auto choice = new WizardTypeChoicePage { this };
		connect (choice,
				&WizardTypeChoicePage::chosenTypeChanged,
				this,
				&StartupWizard::handleTypeChanged);
		// In a wizard still empty, addPage gives id 0, which sorts before the ids from 1 that
		// InstallPages hands out. While the id stays negative, nextId does no filtering.
		TypeChoicePageId_ = addPage (choice);

		InstallPages ();
		show ();
	}

	// Takes the following page from QWizard and moves on from there to the first one whose type is
	// not above Type_. With page types 0, 1, 0 and Basic chosen, leaving page 1 gives next = 2,
	// whose type 1 is too high, so 3 is returned. When no page fits, -1 ends the wizard.
	int StartupWizard::nextId () const
	{
		const auto next = QWizard::nextId ();
		if (TypeChoicePageId_ < 0 || next == -1)
			return next;

		if (!qobject_cast<WizardTypeChoicePage*> (page (TypeChoicePageId_)))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "current page is not WizardTypeChoicePage,"
					<< "but it's ID tells us it should be.";
			return -1;
		}

		const auto pos = Pages_.indexOf (page (next));
		if (pos == -1)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "strange, no such page was found"
					<< page (next)
					<< Pages_;
			return -1;
		}

		// Skipped pages are cut off from the wizard at acceptance, unless visited by then.
		for (auto i = pos; i < Pages_.size (); ++i)
			if (GetPageType (Pages_.at (i)) <= Type_)
				return PageIds_.value (Pages_.at (i));

		return -1;
	}

	void StartupWizard::InstallPages ()
	{
		setProperty ("WizardType", 1);

		int id = 1;
		for (const auto page : Pages_)
		{
			page->setProperty ("PageID", id);
			PageIds_ [page] = id;
			setPage (id, page);
			++id;
		}
	}

	void StartupWizard::handleTypeChanged (Type type)
	{
		setProperty ("WizardType", type);
		Type_ = type;
	}

	void StartupWizard::dropSkippedPages ()
	{
		// Going back takes a page off this list, so a page the user backed out of counts as
		// skipped.
		const auto& visited = visitedIds ();
		for (const auto page : Pages_)
			if (!visited.contains (PageIds_.value (page)))
				disconnect (this, nullptr, page, nullptr);
	}

	void StartupWizard::handleAccepted ()
	{
		if (property ("NeedsRestart").toBool () && Restart_)
			Restart_ ();
		deleteLater ();
	}

	void StartupWizard::handleRejected ()
	{
		deleteLater ();
	}
}
