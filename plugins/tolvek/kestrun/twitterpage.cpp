/*
 * Runs one timeline tab: it signs in, polls the service, merges the replies into ScreenTwits_ and
 * lists them, with actions on the current row. Batches arrive through
 * TwitterInterface::tweetsReady in updateScreenTwits, which merges them and raises UpdateReady_; a
 * one-second timer then lets updateTweetList rebuild the widget from ScreenTwits_, so merging
 * itself leaves the rows alone. Each row keeps its Tweet_ptr under Qt::UserRole, and the actions
 * read it back from there. The send button has one handler at a time, twit or sendReply, swapped
 * by BindButton.
 */
#include "twitterpage.h"
#include "ui_twitterpage.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/util/settingsstorefile.h>
#include <util/xpc/util.h>
#include "core.h"
#include "credentials.h"
#include "plugin.h"
#include "recoverdata.h"
#include "timelinemerge.h"
#include "twitdelegate.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		// Null while the core has no proxy. The page takes this pointer once, at construction, so
		// a page built too early goes without notifications and link opening for its whole life.
		IEntityManager* GetEntityManager ()
		{
			const auto& proxy = Core::Instance ().GetProxy ();
			return proxy ? proxy->GetEntityManager () : nullptr;
		}

		const QString PluginIcon = "vnicons:/plugins/tolvek/kestrun/resources/images/kestrun.svg";
	}

	// The order of the steps matters: the form is set up first because the delegate, the actions
	// and the connections refer to its widgets, and Settings_ is assigned before tryToLogin
	// because recvdAuth saves through it.
	TwitterPage::TwitterPage (const TabClassInfo& tc, Plugin *plugin, FeedMode mode, const KQOAuthParameters& params)
	: TC_ { tc }
	, Toolbar_ { new QToolBar { this } }
	, EntityManager_ { GetEntityManager () }
	, Ui_ { std::make_unique<Ui::TwitterPage> () }
	, PageDefaultParam_ { params }
	, PageMode_ { mode }
	, ParentPlugin_ { plugin }
	{
		Ui_->setupUi (this);
		Delegate_ = new TwitDelegate { Ui_->TwitList_, plugin };
		Ui_->TwitList_->setItemDelegate (Delegate_);

		Interface_ = new TwitterInterface { this };
		connect (Interface_,
				&TwitterInterface::tweetsReady,
				this,
				&TwitterPage::updateScreenTwits);

		Timer_ = new QTimer { this };
		// A setting of 60 seconds gives 60000 ms, and the cap of 3600 seconds keeps the product at
		// 3600000, well within an int. It is read once here, so an open page keeps its interval.
		Timer_->setInterval (XmlSettingsManager::Instance ().GetPollSeconds () * 1000);
		connect (Timer_,
				&QTimer::timeout,
				this,
				&TwitterPage::requestUpdate);

		// Enter clicks the button instead of calling a slot, so it follows whichever handler
		// BindButton has set.
		connect (Ui_->TwitEdit_,
				&QLineEdit::returnPressed,
				Ui_->TwitButton_,
				&QPushButton::click);
		connect (Ui_->TwitList_->verticalScrollBar (),
				&QScrollBar::valueChanged,
				this,
				&TwitterPage::scrolledDown);
		BindButton (&TwitterPage::twit);

		Settings_ = Util::NewSettingsStore (QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "_Kestrun");

		tryToLogin ();

		SetupActions ();
		connect (Ui_->TwitList_,
				&QListWidget::itemDoubleClicked,
				this,
				qOverload<> (&TwitterPage::reply));

		// With a stored pair the page requests its timeline at once; without one, polling starts
		// only in recvdAuth, when the authorized signal brings a pair.
		if (const auto& pair = Credentials { Core::Instance ().GetProxy (), *Settings_ }.Load ())
		{
			qDebug () << Q_FUNC_INFO << "Have an authorized";
			Interface_->Login (pair->Token_, pair->Secret_);
			Interface_->request (PageDefaultParam_, PageMode_);
			Timer_->start ();
		}

		UpdateReady_ = false;
		UiUpdateTimer_ = new QTimer { this };
		// Batches that arrive between two ticks are shown by a single rebuild.
		UiUpdateTimer_->setInterval (1000);
		connect (UiUpdateTimer_,
				&QTimer::timeout,
				this,
				&TwitterPage::updateTweetList);
		UiUpdateTimer_->start ();
	}

	TwitterPage::~TwitterPage ()
	{
		Timer_->stop ();
		UiUpdateTimer_->stop ();
		// The store is made without passing a parent, so the page releases it explicitly; the
		// timers are children of the page and go with it.
		Settings_->deleteLater ();
	}

	void TwitterPage::SetupActions ()
	{
		// The actions are children of the list, not of a menu, so they outlive each context menu
		// that shows them. A null icon leaves the ActionIcon property unset.
		const auto make = [this] (const QString& text, const char *icon, void (TwitterPage::*slot) ())
		{
			const auto action = new QAction { text, Ui_->TwitList_ };
			if (icon)
				action->setProperty ("ActionIcon", icon);
			connect (action, &QAction::triggered, this, slot);
			return action;
		};

		ActionRetwit_ = make (tr ("Retwit"), "edit-redo", &TwitterPage::retwit);
		ActionRetwit_->setShortcut (Qt::ALT + Qt::Key_R);
		ActionReply_ = make (tr ("Reply"), "mail-reply-sender", qOverload<> (&TwitterPage::reply));
		ActionReply_->setShortcut (Qt::ALT + Qt::Key_A);
		ActionSPAM_ = make (tr ("Report SPAM"), "dialog-close", &TwitterPage::reportSpam);
		ActionOpenWeb_ = make (tr ("Open twit in web interface"), "webarchiver", &TwitterPage::webOpen);
		ActionCopyText_ = make (tr ("Copy text to clipboard"), "edit-copy", &TwitterPage::copyTwitText);
		ActionDelete_ = make (tr ("Delete twit"), "edit-delete", &TwitterPage::deleteTwit);
		ActionSearch_ = make (tr ("Search in Twitter"), "edit-find", &TwitterPage::openSearchTimeline);
		ActionSearch_->setShortcut (Qt::CTRL + Qt::Key_F);
		// Limits Ctrl+F to times when the list or one of its children has the focus, instead of
		// the whole window.
		ActionSearch_->setShortcutContext (Qt::WidgetWithChildrenShortcut);
		ActionShowFavorites_ = make (tr ("Show user favorites"), "folder-favorites", &TwitterPage::showFavorites);
		ActionShowOwnFavorites_ = make (tr ("Show user favorites"), "folder-favorites", &TwitterPage::showOwnFavorites);
		ActionMakeFavorite_ = make (tr ("Mark as favorite"), "favorites", &TwitterPage::makeFavorite);
		ActionDeleteFavorite_ = make (tr ("Remove from favorites"), nullptr, &TwitterPage::deleteFavorite);

		// Attaching the actions to a widget is what makes their shortcuts work even though the
		// context menu does not exist until it is asked for.
		Ui_->TwitList_->addActions ({
				ActionRetwit_,
				ActionReply_,
				ActionCopyText_,
				ActionDelete_,
				ActionShowFavorites_,
				ActionMakeFavorite_,
				ActionDeleteFavorite_,
				ActionOpenWeb_,
				ActionSearch_,
				ActionSPAM_
			});
		// This one works without a current status, so it is offered outside the list's own
		// actions.
		Toolbar_->addAction (ActionShowOwnFavorites_);
	}

	void TwitterPage::Remove ()
	{
		// The signal goes out while the page is still intact, and deleteLater waits for the event
		// loop, so callers further up the stack can still return through the page.
		emit removeTab (this);
		deleteLater ();
	}

	QToolBar* TwitterPage::GetToolBar () const
	{
		return Toolbar_;
	}

	QObject* TwitterPage::GetOwnerPlugin () const
	{
		return ParentPlugin_;
	}

	QList<QAction*> TwitterPage::GetTabMenuActions () const
	{
		return {};
	}

	QMap<QString, QList<QAction*>> TwitterPage::GetWindowMenus () const
	{
		return WindowMenus_;
	}

	TabClassInfo TwitterPage::GetTabClassInfo () const
	{
		return TC_;
	}

	QByteArray TwitterPage::GetTabRecoverData () const
	{
		// The feed mode is not passed on, so whatever restores the tab cannot read it directly
		// from these bytes.
		return WriteRecoverData (TC_.TabClass_, PageDefaultParam_);
	}

	QString TwitterPage::GetTabRecoverName () const
	{
		return GetTabClassInfo ().VisibleName_;
	}

	QIcon TwitterPage::GetTabRecoverIcon () const
	{
		return GetTabClassInfo ().Icon_;
	}

	const QList<Tweet_ptr>& TwitterPage::GetScreenTwits () const
	{
		return ScreenTwits_;
	}

	void TwitterPage::tryToLogin ()
	{
		// The unique connection keeps a second call of this public slot from making recvdAuth run
		// twice for one pair.
		connect (Interface_,
				&TwitterInterface::authorized,
				this,
				&TwitterPage::recvdAuth,
				Qt::UniqueConnection);
		Interface_->GetAccess ();
	}

	void TwitterPage::recvdAuth (const QString& token, const QString& tokenSecret)
	{
		// Saving the pair lets a page built later sign in from its constructor. If the timer
		// already runs because of a stored pair, start() below merely restarts its interval.
		Credentials { Core::Instance ().GetProxy (), *Settings_ }.Save ({ token, tokenSecret });
		Interface_->request (PageDefaultParam_, PageMode_);
		Timer_->start ();
	}

	void TwitterPage::requestUpdate ()
	{
		Interface_->request (PageDefaultParam_, PageMode_);
	}

	void TwitterPage::BindButton (void (TwitterPage::*slot) ())
	{
		// Drops every connection of the clicked signal, whoever made it. Without this, a click
		// after a reply was started would run both twit and sendReply and post the text twice.
		disconnect (Ui_->TwitButton_, &QPushButton::clicked, nullptr, nullptr);
		connect (Ui_->TwitButton_, &QPushButton::clicked, this, slot);
	}

	// Null when no row is current, which can happen after each rebuild because updateTweetList
	// clears the list.
	Tweet_ptr TwitterPage::GetCurrentTweet () const
	{
		const auto item = Ui_->TwitList_->currentItem ();
		if (!item)
			return {};
		return item->data (Qt::UserRole).value<Tweet_ptr> ();
	}

	Tweet_ptr TwitterPage::FindOnScreen (qulonglong id) const
	{
		for (const auto& twit : ScreenTwits_)
			if (twit->GetId () == id)
				return twit;
		return {};
	}

	void TwitterPage::twit ()
	{
		Interface_->SendTweet (Ui_->TwitEdit_->text ());
		Ui_->TwitEdit_->clear ();
	}

	namespace
	{
		void WarnMalformed (const char *func)
		{
			qWarning () << func << "Malformed index";
		}
	}

	bool TwitterPage::WithCurrent (const char *func, const std::function<void (const Tweet_ptr&)>& action) const
	{
		const auto& current = GetCurrentTweet ();
		if (!current)
		{
			WarnMalformed (func);
			return false;
		}
		action (current);
		return true;
	}

	void TwitterPage::retwit ()
	{
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current) { Interface_->Retweet (current->GetId ()); });
	}

	void TwitterPage::deleteTwit ()
	{
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current) { Interface_->DeleteTweet (current->GetId ()); });
	}

	void TwitterPage::makeFavorite ()
	{
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current) { Interface_->MakeFavorite (current->GetId ()); });
	}

	void TwitterPage::deleteFavorite ()
	{
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current) { Interface_->DeleteFavorite (current->GetId ()); });
	}

	void TwitterPage::copyTwitText ()
	{
		WithCurrent (Q_FUNC_INFO, [] (const Tweet_ptr& current) { QApplication::clipboard ()->setText (current->GetText ()); });
	}

	void TwitterPage::reportSpam ()
	{
		// The status is looked up again by ID, so nothing is reported unless ScreenTwits_ holds
		// it.
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current)
				{
					if (const auto& twit = FindOnScreen (current->GetId ()))
						Interface_->ReportSpam (twit->GetAuthor ()->GetUsername (), 0);
				});
	}

	void TwitterPage::HandleUrl (const QUrl& url)
	{
		if (!EntityManager_)
			return;
		const auto& entity = Util::MakeEntity (url, {}, TaskParameters { UserAction | HandleOnly }, {});
		EntityManager_->HandleEntity (entity, nullptr);
	}

	void TwitterPage::webOpen ()
	{
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current)
				{
					const auto& twit = FindOnScreen (current->GetId ());
					if (!twit)
						return;

					QUrl url;
					url.setScheme ("https");
					// The authority is set, not just the host, because the setting may carry a
					// port. Author ann and ID 42 then give the path /ann/status/42.
					url.setAuthority (XmlSettingsManager::Instance ().GetWebHost ());
					url.setPath (QString { "/%1/status/%2" }
							.arg (twit->GetAuthor ()->GetUsername ())
							.arg (twit->GetId ()));
					HandleUrl (url);
				});
	}

	void TwitterPage::reply (QListWidgetItem *index)
	{
		if (!index)
		{
			WarnMalformed (Q_FUNC_INFO);
			return;
		}
		// A row without a status yields 0, which normally matches nothing in the lookup below and
		// ends in the warning.
		const auto id = index->data (Qt::UserRole).value<Tweet_ptr> () ?
				index->data (Qt::UserRole).value<Tweet_ptr> ()->GetId () :
				0;
		const auto& twit = FindOnScreen (id);
		if (!twit)
		{
			qWarning () << Q_FUNC_INFO << "Failed to find twit";
			return;
		}

		// From here until sendReply, the button and Enter answer this status. Starting another
		// reply first replaces both the target and the typed text.
		ReplyTo_ = twit->GetId ();
		Ui_->TwitEdit_->setText ("@" + twit->GetAuthor ()->GetUsername () + " ");
		BindButton (&TwitterPage::sendReply);
		Ui_->TwitEdit_->setFocus ();
	}

	void TwitterPage::reply ()
	{
		reply (Ui_->TwitList_->currentItem ());
	}

	void TwitterPage::sendReply ()
	{
		// The status chosen when the reply started: the list may have been
		// rebuilt, or another row selected, since.
		if (!ReplyTo_)
		{
			WarnMalformed (Q_FUNC_INFO);
			return;
		}
		Interface_->Reply (*ReplyTo_, Ui_->TwitEdit_->text ());
		// Without the reset and the rebinding, the next text typed would go out as another reply
		// to the same status.
		ReplyTo_.reset ();
		Ui_->TwitEdit_->clear ();
		BindButton (&TwitterPage::twit);
	}

	void TwitterPage::openUserTimeline ()
	{
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current)
				{
					const auto& name = current->GetAuthor ()->GetUsername ();
					KQOAuthParameters params;
					params.insert ("screen_name", name);
					ParentPlugin_->OpenTimeline (ParentPlugin_->UserTC_, tr ("User %1").arg (name), FMUserTimeline, params);
				});
	}

	void TwitterPage::showFavorites ()
	{
		WithCurrent (Q_FUNC_INFO, [this] (const Tweet_ptr& current)
				{
					const auto& name = current->GetAuthor ()->GetUsername ();
					KQOAuthParameters params;
					params.insert ("screen_name", name);
					ParentPlugin_->OpenTimeline (ParentPlugin_->FavoriteTC_, tr ("@%1 favorites").arg (name), FMFavorites, params);
				});
	}

	void TwitterPage::showOwnFavorites ()
	{
		// The parameters stay empty: unlike in showFavorites, no user is named by screen_name.
		ParentPlugin_->OpenTimeline (ParentPlugin_->FavoriteTC_, tr ("Favorite twits"), FMFavorites, {});
	}

	void TwitterPage::openSearchTimeline ()
	{
		const auto& query = QInputDialog::getText (this, tr ("Twitter search"), tr ("Search request"));
		// Cancelling the dialog and confirming an empty field both give an empty string, and
		// neither opens a tab.
		if (query.isEmpty ())
			return;
		KQOAuthParameters params;
		params.insert ("q", query);
		ParentPlugin_->OpenTimeline (ParentPlugin_->SearchTC_, tr ("Search %1").arg (query), FMSearchResult, params);
	}

	void TwitterPage::updateScreenTwits (QList<Tweet_ptr> twits)
	{
		if (twits.isEmpty ())
			return;

		const auto& result = MergeBatch (ScreenTwits_, twits);
		// Raised even when the batch added nothing, because scrolledDown may have disabled the
		// list and only the rebuild enables it again.
		UpdateReady_ = true;
		const auto& added = result.Added_;
		if (added.isEmpty () ||
				!EntityManager_ ||
				!XmlSettingsManager::Instance ().Property ("notify", true).toBool ())
			return;

		// One new status is announced with its author and text; three are announced together as a
		// count, so a large batch makes one notification.
		const auto& entity = added.size () == 1 ?
				Util::MakeNotification (added.first ()->GetAuthor ()->GetUsername (),
						added.first ()->GetText (), PriorityInfo) :
				Util::MakeNotification ("Kestrun", tr ("%n new twit(s)", nullptr, added.size ()), PriorityInfo);
		EntityManager_->HandleEntity (entity, nullptr);
	}

	void TwitterPage::scrolledDown (int sliderPos)
	{
		const auto bar = Ui_->TwitList_->verticalScrollBar ();
		if (sliderPos != bar->maximum ())
			return;

		// Steps back from the end, say from 40 to 39, so that reaching the end again changes the
		// value and emits the signal again. The nested call this causes returns at the check
		// above.
		bar->setSliderPosition (bar->maximum () - 1);
		// The list stays disabled until updateTweetList has rebuilt it, which keeps the user from
		// scrolling to the end again and repeating the request meanwhile.
		Ui_->TwitList_->setEnabled (false);

		if (ScreenTwits_.isEmpty ())
			return;

		// A copy, so that the paging parameters do not leak into the regular polls.
		auto params = PageDefaultParam_;
		// Statuses are held oldest first, so with IDs 10, 11 and 12 the request carries max_id 10
		// and reaches back from there.
		params.insert ("max_id", QString::number (ScreenTwits_.first ()->GetId ()));
		params.insert ("count", QString::number (XmlSettingsManager::Instance ().GetAdditionalTwits ()));
		Interface_->request (params, PageMode_);
	}

	// Asks for a rebuild without a merge; the next tick of UiUpdateTimer_ carries it out.
	void TwitterPage::setUpdateReady ()
	{
		UpdateReady_ = true;
	}

	// Runs on every tick but does work only when the flag is up. It rebuilds all rows from
	// ScreenTwits_, so the widget holds no state that must survive.
	void TwitterPage::updateTweetList ()
	{
		if (!UpdateReady_)
			return;

		Ui_->TwitList_->setEnabled (false);
		Ui_->TwitList_->clear ();
		for (const auto& twit : ScreenTwits_)
		{
			const auto item = new QListWidgetItem { "Title" };
			item->setData (Qt::UserRole, QVariant::fromValue (twit));
			const auto& avatar = twit->GetAuthor ()->GetAvatar ();
			// The avatar is null until its download succeeds, so the plugin icon stands in; an
			// avatar that comes later shows only after another rebuild.
			item->setData (Qt::DecorationRole, avatar.isNull () ?
					QIcon { PluginIcon }.pixmap (48, 48) :
					avatar);
			// Inserting each item at row 0 reverses the order: IDs 10, 11, 12 end up with 12 on
			// top.
			Ui_->TwitList_->insertItem (0, item);
		}
		Ui_->TwitList_->setEnabled (true);
		UpdateReady_ = false;
	}

	// Connected by name through setupUi: the name is on_, the widget name TwitList_, another
	// underscore and the signal. Renaming the widget or the slot breaks the link without a compile
	// error.
	void TwitterPage::on_TwitList__customContextMenuRequested (const QPoint& pos)
	{
		const auto item = Ui_->TwitList_->itemAt (pos);
		if (!item)
			return;
		const auto& twit = item->data (Qt::UserRole).value<Tweet_ptr> ();

		const auto menu = new QMenu { Ui_->TwitList_ };
		// popup returns at once, so the menu lives on the heap and deletes itself when closed. The
		// shared actions belong to the list and survive; the timeline action made below belongs to
		// the menu and goes with it.
		menu->setAttribute (Qt::WA_DeleteOnClose);
		menu->addAction (ActionRetwit_);
		menu->addAction (ActionReply_);
		menu->addSeparator ();
		menu->addAction (ActionSPAM_);
		menu->addSeparator ();
		menu->addAction (ActionDelete_);
		menu->addSeparator ();
		menu->addAction (ActionCopyText_);
		const auto openUser = menu->addAction (tr ("Open @%1 timeline")
				.arg (twit ? twit->GetAuthor ()->GetUsername () : QString {}),
				this,
				&TwitterPage::openUserTimeline);
		openUser->setProperty ("ActionIcon", "document-open-folder");
		menu->addSeparator ();
		menu->addAction (ActionMakeFavorite_);
		// Removal is offered in the menu only on a favourites tab, recognised by its tab class.
		if (TC_.TabClass_ == ParentPlugin_->FavoriteTC_.TabClass_)
			menu->addAction (ActionDeleteFavorite_);
		menu->addAction (ActionShowFavorites_);
		menu->addSeparator ();
		menu->addAction (ActionOpenWeb_);
		menu->addAction (ActionSearch_);
		// The position is in the coordinates of the viewport, not of the list's frame, so the
		// viewport does the mapping.
		menu->popup (Ui_->TwitList_->viewport ()->mapToGlobal (pos));
	}
}
