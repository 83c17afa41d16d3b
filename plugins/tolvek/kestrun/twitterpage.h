/*
 * Ties one timeline's feed mode and parameters to a widget that the host handles through
 * ITabWidget and IRecoverableTab. PageMode_ and PageDefaultParam_ are fixed at construction and go
 * into each request, while ScreenTwits_ holds what came back and is the source of the visible
 * rows. Two timers drive the page: Timer_ asks the service for news, and UiUpdateTimer_ turns
 * changed data into rows.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QMap>
#include <QWidget>
#include <interfaces/ihavetabs.h>
#include <interfaces/irecoverabletab.h>
#include <interfaces/structures.h>
#include "feedmode.h"
#include "tweet.h"
#include "twitterinterface.h"

namespace Ui
{
	class TwitterPage;
}

class QListWidgetItem;
class QSettings;
class QTimer;
class QToolBar;

namespace Velnor
{
	class IEntityManager;
}

namespace Velnor::Tolvek::Kestrun
{
	class Plugin;
	class TwitDelegate;

	/** A timeline tab: authorises, polls, merges and lists the statuses of one
	 * timeline and offers the actions on them.
	 */
	class TwitterPage : public QWidget
					  , public ITabWidget
					  , public IRecoverableTab
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget Velnor::IRecoverableTab)

		const TabClassInfo TC_;
		// A child of the page, so it is deleted with the page; callers of GetToolBar do not own
		// it.
		QToolBar * const Toolbar_;
		IEntityManager * const EntityManager_;
		QMap<QString, QList<QAction*>> WindowMenus_;
		// Set by updateScreenTwits and setUpdateReady, cleared by updateTweetList after a rebuild.
		// Setting it several times between two ticks costs one rebuild.
		bool UpdateReady_ = false;
		QTimer *UiUpdateTimer_ = nullptr;
		TwitDelegate *Delegate_ = nullptr;
		// The form class is only forward-declared here, so the destructor must stay in the source
		// file, where the type is complete.
		const std::unique_ptr<Ui::TwitterPage> Ui_;
		TwitterInterface *Interface_ = nullptr;
		QTimer *Timer_ = nullptr;
		// Assigned in the constructor before signing in and released by the destructor with
		// deleteLater.
		QSettings *Settings_ = nullptr;
		// The order is relied on: updateTweetList puts the last element on top, and scrolledDown
		// takes the first as the bound for older statuses.
		QList<Tweet_ptr> ScreenTwits_;

		QAction *ActionRetwit_ = nullptr;
		QAction *ActionReply_ = nullptr;
		QAction *ActionSPAM_ = nullptr;
		QAction *ActionOpenWeb_ = nullptr;
		QAction *ActionCopyText_ = nullptr;
		QAction *ActionDelete_ = nullptr;
		QAction *ActionSearch_ = nullptr;
		QAction *ActionShowFavorites_ = nullptr;
		QAction *ActionShowOwnFavorites_ = nullptr;
		QAction *ActionMakeFavorite_ = nullptr;
		QAction *ActionDeleteFavorite_ = nullptr;

		const KQOAuthParameters PageDefaultParam_;
		const FeedMode PageMode_;
		Plugin * const ParentPlugin_;

		// The status a reply answers, recorded when the reply starts.
		std::optional<qulonglong> ReplyTo_;
	public:
		TwitterPage (const TabClassInfo& tc, Plugin *plugin, FeedMode mode, const KQOAuthParameters& params);
		~TwitterPage () override;

		void Remove () override;
		QToolBar* GetToolBar () const override;
		QObject* GetOwnerPlugin () const override;
		QList<QAction*> GetTabMenuActions () const override;
		QMap<QString, QList<QAction*>> GetWindowMenus () const override;
		TabClassInfo GetTabClassInfo () const override;
		QByteArray GetTabRecoverData () const override;
		QString GetTabRecoverName () const;
		QIcon GetTabRecoverIcon () const;

		/** Every status the page holds, oldest first.
		 */
		const QList<Tweet_ptr>& GetScreenTwits () const;
	private:
		void SetupActions ();
		// Null when no row is current or the row carries no status.
		Tweet_ptr GetCurrentTweet () const;
		/** Runs the action on the current status; without one, warns "Malformed index". */
		bool WithCurrent (const char *func, const std::function<void (const Tweet_ptr&)>& action) const;
		// Searches ScreenTwits_, not the rows; null when no status has the ID.
		Tweet_ptr FindOnScreen (qulonglong id) const;
		// Replaces the send button's handler, so exactly one slot answers a click.
		void BindButton (void (TwitterPage::*slot) ());
		void HandleUrl (const QUrl& url);
	public slots:
		void tryToLogin ();
		void recvdAuth (const QString& token, const QString& tokenSecret);
		void requestUpdate ();
		void twit ();
		void retwit ();
		void deleteTwit ();
		void makeFavorite ();
		void deleteFavorite ();
		void copyTwitText ();
		void reportSpam ();
		void webOpen ();
		// Only prepares a reply by filling the edit line and rebinding the button; sendReply does
		// the sending.
		void reply (QListWidgetItem *index);
		void reply ();
		void sendReply ();
		void openUserTimeline ();
		void showFavorites ();
		void showOwnFavorites ();
		void openSearchTimeline ();
		void updateScreenTwits (QList<Velnor::Tolvek::Kestrun::Tweet_ptr> twits);
		// Asks for older statuses, but only when the position equals the scroll bar's maximum.
		void scrolledDown (int sliderPos);
		void setUpdateReady ();
		void updateTweetList ();
	private slots:
		void on_TwitList__customContextMenuRequested (const QPoint& pos);
	signals:
		void removeTab (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void changeTooltip (QWidget *tab, QWidget *tooltip);
		void statusBarChanged (QWidget *tab, const QString& text);
		void couldHandle (const Velnor::Entity& entity, bool *could);
		void delegateEntity (const Velnor::Entity& entity, int *id, QObject **provider);
		void gotEntity (const Velnor::Entity& entity);
		void tabRecoverDataChanged ();
	};
}
