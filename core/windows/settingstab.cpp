/*
 * Shows plug-in settings in a two-page stack: page 0 holds grouped plug-in buttons, page 1 a tree
 * of settings pages beside one dialog. Initialize () builds the buttons; a click, or a page
 * request from a plug-in's settings manager, ends in showSettingsFor (), which fills the tree, and
 * picking a row swaps in the dialog that owns that page. Both stack pages share one tool bar,
 * rebuilt at each switch, and one search text, whose results in SearchMatches_ enable or disable
 * buttons and rows. Dialogs are borrowed from the plug-ins, so they must leave the widget tree
 * before the tab dies.
 */
#include "windows/settingstab.h"
#include <util/util/signature.h>
#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>
#include <util/gui/clearlineeditaddon.h>
#include <util/gui/flowlayout.h>
#include <xsd/basesettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	namespace
	{
		const QString DefaultIcon = QStringLiteral ("vnicons:/resources/images/defaultpluginicon.svg");
		const int MaxWordWidth = 90;

		QString Name (QObject *plugin)
		{
			const auto ii = qobject_cast<IInfo*> (plugin);
			return ii ? ii->GetName () : QString {};
		}

		QIcon Icon (QObject *plugin)
		{
			const auto ii = qobject_cast<IInfo*> (plugin);
			return ii ? ii->GetIcon () : QIcon {};
		}

		// Puts each word on its own line and elides one wider than MaxWordWidth, so "Foo Bar"
		// becomes two lines. Doubled spaces give no empty lines because empty parts are skipped.
		QString ButtonText (const QString& name)
		{
			const QFontMetrics fm { QApplication::font () };
			QStringList words = name.split (' ', Qt::SkipEmptyParts);
			for (auto& word : words)
				if (fm.horizontalAdvance (word) > MaxWordWidth)
					word = fm.elidedText (word, Qt::ElideRight, MaxWordWidth);
			return words.join ('\n');
		}
	}

	// The tool bar gets no parent here and is deleted by the destructor. The other widgets are
	// made bare too, but gain an owner when they go into a layout, splitter or scroll area below.
	SettingsTab::SettingsTab (ICoreProxy_ptr proxy, QObject *owner, QWidget *parent)
	: QWidget { parent }
	, Proxy_ { std::move (proxy) }
	, Owner_ { owner }
	, SettingsBar_ { new QToolBar { tr ("Settings bar") } }
	, BackAction_ { new QAction { tr ("Back"), this } }
	, ApplyAction_ { new QAction { tr ("Apply"), this } }
	, CancelAction_ { new QAction { tr ("Cancel"), this } }
	, StackedWidget_ { new QStackedWidget }
	, ListContents_ { new QWidget }
	, SectionName_ { new QLabel }
	, Cats_ { new QTreeWidget }
	, DialogContents_ { new QFrame }
	{
		setObjectName ("SettingsTab");

		const auto layout = new QVBoxLayout { this };
		layout->setContentsMargins (0, 0, 0, 0);
		layout->addWidget (StackedWidget_);

		const auto list = new QWidget;
		const auto listLayout = new QVBoxLayout { list };
		listLayout->setContentsMargins (1, 1, 1, 1);
		const auto scrollArea = new QScrollArea;
		scrollArea->setWidgetResizable (true);
		scrollArea->setWidget (ListContents_);
		new QVBoxLayout { ListContents_ };
		listLayout->addWidget (scrollArea);
		StackedWidget_->addWidget (list);

		const auto settings = new QWidget;
		const auto settingsLayout = new QVBoxLayout { settings };
		settingsLayout->setContentsMargins (0, 0, 0, 0);
		settingsLayout->addWidget (SectionName_);
		const auto splitter = new QSplitter { Qt::Horizontal };
		splitter->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
		settingsLayout->addWidget (splitter);

		Cats_->setHeaderHidden (true);
		Cats_->setRootIsDecorated (false);
		Cats_->setIconSize ({ 32, 32 });
		Cats_->setVerticalScrollMode (QAbstractItemView::ScrollPerPixel);
		Cats_->setMinimumSize (120, 0);
		Cats_->setSizePolicy (QSizePolicy::Preferred, QSizePolicy::Expanding);
		splitter->addWidget (Cats_);

		const auto frame = static_cast<QFrame*> (DialogContents_);
		frame->setFrameShape (QFrame::StyledPanel);
		frame->setFrameShadow (QFrame::Raised);
		frame->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Preferred);
		DialogLayout_ = new QVBoxLayout { DialogContents_ };
		splitter->addWidget (DialogContents_);
		splitter->setSizes ({ Cats_->minimumWidth (), Cats_->minimumWidth () * 5 });
		// Added after the list, so this page has index 1, which showSettingsFor () selects;
		// handleBackRequested () returns to 0.
		StackedWidget_->addWidget (settings);
		StackedWidget_->setCurrentIndex (0);

		BackAction_->setProperty ("ActionIcon", "go-previous");
		ApplyAction_->setProperty ("ActionIcon", "dialog-ok");
		CancelAction_->setProperty ("ActionIcon", "dialog-cancel");
		connect (BackAction_, &QAction::triggered, this, &SettingsTab::handleBackRequested);
		connect (ApplyAction_, &QAction::triggered, this, &SettingsTab::handleApply);
		connect (CancelAction_, &QAction::triggered, this, &SettingsTab::handleCancel);
		connect (Cats_, &QTreeWidget::currentItemChanged, this, &SettingsTab::handleCurrentPageChanged);

		// The core is still being made: its proxy is asked only later.
		QTimer::singleShot (1000,
				this,
				[this]
				{
					// Back or a plug-in's settings may have built the bar already.
					if (!HasSearchBox ())
						addSearchBox ();
				});
	}

	// Detaching comes first because a dialog still parented to DialogContents_ would be deleted by
	// Qt together with the tab, although smart pointers still own it.
	SettingsTab::~SettingsTab ()
	{
		// The dialogs belong to their plug-ins.
		DetachShown ();
		delete SettingsBar_;
	}

	TabClassInfo SettingsTab::GetTabClassInfo () const
	{
		return MakeTabClassInfo (Owner_);
	}

	TabClassInfo SettingsTab::MakeTabClassInfo (QObject *owner)
	{
		return
		{
			"org.Velnor.SettingsPane",
			tr ("Settings"),
			tr ("Velnor-wide settings dashboard"),
			Icon (owner),
			0,
			TabClassFeatures { OpenOnRequest | SingleInstance }
		};
	}

	QObject* SettingsTab::GetOwnerPlugin () const
	{
		return Owner_;
	}

	void SettingsTab::Remove ()
	{
		emit remove (this);
	}

	QToolBar* SettingsTab::GetToolBar () const
	{
		return SettingsBar_;
	}

	// Sorts the plug-ins with settings into groups, then makes their buttons and connects their
	// settings managers. Meant to run once, as boxes, buttons and the closing stretch are appended
	// without removing earlier ones. Without a plug-ins manager the list stays empty.
	void SettingsTab::Initialize ()
	{
		const auto pm = Proxy_ ? Proxy_->GetPluginsManager () : nullptr;
		if (!pm)
			return;

		QObjectList settables;
		for (const auto object : pm->GetAllPlugins ())
			if (qobject_cast<IHaveSettings*> (object))
				settables << object;

		const auto coreIpr = qobject_cast<IPluginReady*> (Owner_);
		const auto& coreClasses = coreIpr ? coreIpr->GetExpectedPluginClasses () : QSet<QByteArray> {};
		const auto& velnorGroup = QStringLiteral ("Velnor");
		const auto& generalGroup = tr ("General plugins");

		// An empty list means no button, yet the plug-in still passes through the loop that
		// connects its manager.
		QHash<QObject*, QStringList> groupsOf;
		for (const auto settable : settables)
		{
			if (settable == Owner_)
			{
				groupsOf [settable] = QStringList { velnorGroup };
				continue;
			}

			if (const auto ip2 = qobject_cast<IPlugin2*> (settable))
			{
				// With plug-in classes {A, B} and core classes {A}, {B} remains, and the plug-in
				// is hosted if some plug-in with settings expects B. With {A} alone nothing
				// remains, so it gets its own button in the general group.
				const auto& classes = ip2->GetPluginClasses () - coreClasses;
				const bool hosted = !classes.isEmpty () &&
						std::any_of (settables.begin (), settables.end (),
								[&classes] (QObject *other)
								{
									const auto ipr = qobject_cast<IPluginReady*> (other);
									return ipr && ipr->GetExpectedPluginClasses ().intersects (classes);
								});
				if (hosted)
				{
					// AddPageItems () lists its pages under the host instead.
					groupsOf [settable] = QStringList {};
					continue;
				}
			}

			groupsOf [settable] = QStringList { generalGroup };
		}

		// Collected from a hash, so the order is arbitrary until the sort puts the core's group
		// first, the general one second and others by name.
		QStringList groupNames;
		for (const auto& groups : groupsOf)
			for (const auto& group : groups)
				if (!groupNames.contains (group))
					groupNames << group;
		std::sort (groupNames.begin (), groupNames.end (),
				[&] (const QString& l, const QString& r)
				{
					const auto rank = [&] (const QString& s) { return s == velnorGroup ? 0 : s == generalGroup ? 1 : 2; };
					return rank (l) != rank (r) ? rank (l) < rank (r) : l < r;
				});

		QHash<QString, QGroupBox*> boxes;
		QHash<QString, QList<QToolButton*>> groupButtons;
		for (const auto& group : groupNames)
		{
			const auto box = new QGroupBox { group };
			new Util::FlowLayout { box, -1, -1, -1 };
			boxes [group] = box;
			ListContents_->layout ()->addWidget (box);
		}

		for (const auto settable : settables)
		{
			auto icon = Icon (settable);
			if (icon.isNull ())
				icon = QIcon { DefaultIcon };

			for (const auto& group : groupsOf.value (settable))
			{
				const auto button = new QToolButton;
				button->setToolButtonStyle (Qt::ToolButtonTextUnderIcon);
				button->setText (ButtonText (Name (settable)));
				const auto ii = qobject_cast<IInfo*> (settable);
				button->setToolTip (ii ? ii->GetInfo () : QString {});
				button->setIconSize ({ 72, 72 });
				button->setIcon (icon);
				button->setFixedWidth (96);
				button->setAutoRaise (true);
				ButtonRoots_ [button] = settable;
				Buttons_ << button;
				connect (button, &QToolButton::released, this, &SettingsTab::handleSettingsCalled);
				boxes [group]->layout ()->addWidget (button);
				groupButtons [group] << button;
			}

			const auto& dialog = qobject_cast<IHaveSettings*> (settable)->GetSettingsDialog ();
			if (!dialog)
				continue;
			const auto manager = dialog->GetManagerObject ();
			// Hosted plug-ins are registered too, so a page request can open their settings
			// although they have no button.
			ManagerRoots_ [manager] = settable;
			connect (manager,
					&Util::BaseSettingsManager::showPageRequested,
					this,
					[this, manager] { handleShowPageRequested (manager); });
		}

		static_cast<QVBoxLayout*> (ListContents_->layout ())->addStretch ();

		// Names wrap to different line counts, so buttons in a group get the height of the
		// tallest: hints of 100 and 116 both become 116.
		for (const auto& buttons : groupButtons)
		{
			int height = 0;
			for (const auto button : buttons)
				height = std::max (height, button->sizeHint ().height ());
			for (const auto button : buttons)
				button->setFixedHeight (height);
		}
	}

	QObject* SettingsTab::GetShownPlugin () const
	{
		return Shown_;
	}

	QStringList SettingsTab::GetEntries () const
	{
		QStringList result;
		for (const auto box : ListContents_->findChildren<QGroupBox*> ())
			for (const auto button : box->findChildren<QToolButton*> ())
				result << Name (ButtonRoots_.value (button));
		return result;
	}

	QList<QPair<QString, bool>> SettingsTab::GetPageEntries () const
	{
		QList<QPair<QString, bool>> result;
		for (int i = 0; i < Cats_->topLevelItemCount (); ++i)
		{
			const auto item = Cats_->topLevelItem (i);
			result.append ({ item->text (0), !item->isDisabled () });
		}
		return result;
	}

	// Removing the parent before the reset hands the dialog's lifetime back to the smart pointers;
	// a dialog left as a child could be destroyed by Qt as well. May be called with nothing shown.
	void SettingsTab::DetachShown ()
	{
		if (ShownDialog_)
		{
			DialogLayout_->removeWidget (ShownDialog_.get ());
			ShownDialog_->hide ();
			ShownDialog_->setParent (nullptr);
		}
		ShownDialog_.reset ();
		Shown_ = nullptr;
	}

	// Finds the direct guests of the host: plug-ins with settings that have at least one class it
	// expects. The host itself is left out, and a host without IPluginReady has no guests.
	QObjectList SettingsTab::FindSettableSubPlugins (QObject *host) const
	{
		const auto ipr = qobject_cast<IPluginReady*> (host);
		const auto pm = Proxy_ ? Proxy_->GetPluginsManager () : nullptr;
		if (!ipr || !pm)
			return {};

		const auto& expected = ipr->GetExpectedPluginClasses ();
		QObjectList result;
		for (const auto object : pm->GetAllPlugins ())
		{
			const auto ip2 = qobject_cast<IPlugin2*> (object);
			if (object != host && ip2 && qobject_cast<IHaveSettings*> (object) &&
					ip2->GetPluginClasses ().intersects (expected))
				result << object;
		}
		return result;
	}

	// Adds a row per page, then the sub-plug-ins' rows depth-first after their host's. The plug-in
	// must implement IHaveSettings, which both callers check beforehand.
	void SettingsTab::AddPageItems (QObject *plugin, bool isSubPlugin)
	{
		const auto ihs = qobject_cast<IHaveSettings*> (plugin);
		const auto& dialog = ihs->GetSettingsDialog ();
		const auto& pages = dialog ? dialog->GetPages () : QStringList {};
		const auto& name = Name (plugin);
		for (int i = 0; i < pages.size (); ++i)
		{
			// For a sub-plug-in "Foo Bar", a sole page "Bar" is shown as "Foo Bar", while pages
			// "Bar" and "Baz" become "Foo Bar: Bar" and "Foo Bar: Baz".
			auto text = pages.at (i);
			if (isSubPlugin)
				text = pages.size () == 1 && name.contains (text) ?
						name :
						name + ": " + text;

			auto icon = dialog->GetPageIcon (i);
			if (icon.isNull ())
				icon = Icon (plugin);
			if (icon.isNull ())
				icon = QIcon { DefaultIcon };

			const auto item = new QTreeWidgetItem { QStringList { text } };
			item->setData (0, Qt::DecorationRole, icon);
			item->setToolTip (0, text);
			// Applies the last search to the new rows; a plug-in missing from SearchMatches_
			// hasn't been searched, so its pages stay enabled.
			if (SearchMatches_.contains (ihs) && !SearchMatches_ [ihs].contains (i))
				item->setFlags (item->flags () & ~Qt::ItemIsEnabled);
			PageItems_ [item] = { ihs, i };
			Cats_->addTopLevelItem (item);
		}

		for (const auto sub : FindSettableSubPlugins (plugin))
			AddPageItems (sub, true);
	}

	void SettingsTab::showSettingsFor (QObject *plugin)
	{
		const auto ihs = qobject_cast<IHaveSettings*> (plugin);
		if (!ihs)
			return;

		// Going back first detaches the previous dialog and drops its rows. It also puts a search
		// box on the bar, hence the extra clearing before the bar is filled again below.
		handleBackRequested ();
		ClearSettingsBar ();

		SectionName_->setText (tr ("Settings for %1").arg (Name (plugin)));

		ShownDialog_ = ihs->GetSettingsDialog ();
		if (ShownDialog_)
		{
			DialogLayout_->addWidget (ShownDialog_.get ());
			ShownDialog_->show ();
		}
		Shown_ = plugin;

		AddPageItems (plugin, false);
		StackedWidget_->setCurrentIndex (1);

		SettingsBar_->addAction (BackAction_);
		SettingsBar_->addSeparator ();
		SettingsBar_->addAction (ApplyAction_);
		SettingsBar_->addAction (CancelAction_);
		addSearchBox ();
	}

	void SettingsTab::handleCurrentPageChanged (QTreeWidgetItem *current)
	{
		// Clearing the tree reports a null current item; the lookup then gives a null first member
		// and the call ends here, leaving the shown dialog alone.
		const auto entry = PageItems_.value (current);
		if (!entry.first)
			return;

		const auto& dialog = entry.first->GetSettingsDialog ();
		if (!dialog)
			return;
		dialog->SetPage (entry.second);

		if (ShownDialog_)
		{
			DialogLayout_->removeWidget (ShownDialog_.get ());
			ShownDialog_->hide ();
			ShownDialog_->setParent (nullptr);
		}
		// Shown_ isn't updated: it keeps naming the plug-in whose settings were opened, even when
		// this dialog belongs to a sub-plug-in.
		ShownDialog_ = dialog;
		DialogLayout_->addWidget (dialog.get ());
		dialog->show ();
	}

	// Separators and the search box's widget action are made by the tool bar as its children, so
	// they are deleted; Back, Apply and Cancel have the tab as parent and survive for reuse.
	void SettingsTab::ClearSettingsBar ()
	{
		// clear () only takes the actions out: the bar's own widget actions and their fields stay.
		QList<QAction*> owned;
		for (const auto action : SettingsBar_->actions ())
			if (action->parent () == SettingsBar_)
				owned << action;
		SettingsBar_->clear ();
		qDeleteAll (owned);
	}

	bool SettingsTab::HasSearchBox () const
	{
		for (const auto action : SettingsBar_->actions ())
			if (qobject_cast<QWidgetAction*> (action))
				return true;
		return false;
	}

	// Also serves showSettingsFor () as a reset. It neither accepts nor rejects the dialogs, and
	// keeps the search text and its matches.
	void SettingsTab::handleBackRequested ()
	{
		ClearSettingsBar ();
		addSearchBox ();

		StackedWidget_->setCurrentIndex (0);
		// PageItems_ must be cleared as well, since its keys are these rows, which are deleted
		// here.
		Cats_->clear ();
		DetachShown ();
		PageItems_.clear ();
	}

	// Walks the page entries rather than the shown dialog, so sub-plug-ins' settings are accepted
	// too. A dialog with three pages has three entries and gets accept () three times.
	void SettingsTab::handleApply ()
	{
		for (const auto& entry : PageItems_)
			if (const auto& dialog = entry.first->GetSettingsDialog ())
				dialog->accept ();
	}

	void SettingsTab::handleCancel ()
	{
		for (const auto& entry : PageItems_)
			if (const auto& dialog = entry.first->GetSettingsDialog ())
				dialog->reject ();
	}

	void SettingsTab::addSearchBox ()
	{
		const auto widget = new QWidget;
		const auto layout = new QHBoxLayout { widget };
		layout->addStretch ();

		const auto edit = new QLineEdit;
		edit->setObjectName ("SearchText");
		edit->setPlaceholderText (tr ("Search..."));
		edit->setMaximumWidth (200);
		edit->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Fixed);
		// Carries the current search over to the new field. Set before textChanged is connected,
		// so restoring the text doesn't start a search.
		edit->setText (SearchText_);
		layout->addWidget (edit, 0, Qt::AlignRight);
		if (Proxy_)
			new Util::ClearLineEditAddon { Proxy_, edit };

		SettingsBar_->addWidget (widget);
		connect (edit, &QLineEdit::textChanged, this, &SettingsTab::handleSearch);
	}

	// Records the matching page indexes of each button's plug-in and its direct sub-plug-ins, then
	// updates the rows already in the tree; rows made later are handled by AddPageItems ().
	void SettingsTab::handleSearch (const QString& text)
	{
		if (text == SearchText_)
			return;
		SearchText_ = text;

		for (const auto button : Buttons_)
		{
			const auto root = ButtonRoots_.value (button);
			auto objects = FindSettableSubPlugins (root);
			objects.prepend (root);

			// One match in the root or a sub-plug-in is enough: with no page found in the root and
			// page 2 found in a sub-plug-in, the button stays enabled.
			bool matches = false;
			for (const auto object : objects)
			{
				const auto ihs = qobject_cast<IHaveSettings*> (object);
				const auto& dialog = ihs->GetSettingsDialog ();
				const auto& pages = dialog ? dialog->HighlightMatches (text) : QList<int> {};
				SearchMatches_ [ihs] = pages;
				matches = matches || !pages.isEmpty ();
			}
			button->setEnabled (matches);
		}

		for (auto it = PageItems_.begin (); it != PageItems_.end (); ++it)
		{
			const auto& entry = it.value ();
			const bool enabled = !SearchMatches_.contains (entry.first) ||
					SearchMatches_ [entry.first].contains (entry.second);
			const auto flags = it.key ()->flags ();
			it.key ()->setFlags (enabled ? flags | Qt::ItemIsEnabled : flags & ~Qt::ItemIsEnabled);
		}
	}

	void SettingsTab::handleSettingsCalled ()
	{
		const auto button = qobject_cast<QToolButton*> (sender ());
		const auto root = ButtonRoots_.value (button);
		if (!root)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "empty object"
					<< sender ();
			return;
		}
		showSettingsFor (root);
	}

	// Takes the plug-in from the sender's SettableObject property instead of the button map; a
	// missing or null value ends in the warning.
	void SettingsTab::handleSettingsForObject ()
	{
		const auto object = sender () ? sender ()->property ("SettableObject").value<QObject*> () : nullptr;
		if (!object)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "empty object"
					<< sender ();
			return;
		}
		showSettingsFor (object);
	}

	void SettingsTab::handleShowPageRequested (Util::BaseSettingsManager *manager)
	{
		const auto root = ManagerRoots_.value (manager);
		if (!root)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown object for manager"
					<< manager;
			return;
		}

		// The request may come while the tab isn't open, so the owner is asked to open it before
		// the view switches to the plug-in.
		if (const auto iht = qobject_cast<IHaveTabs*> (Owner_))
			iht->TabOpenRequested (GetTabClassInfo ().TabClass_);
		showSettingsFor (root);
	}
}
