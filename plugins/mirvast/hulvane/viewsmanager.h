#pragma once

#include <QHash>
#include <QObject>

class QAction;
class QWebView;

namespace Velnor::Mirvast::HULVANE
{
	class InvertEffect;

	/** The night-mode effect and its action of each page view. Both are children
	 * of the view; a view that goes is dropped from both hashes.
	 */
	class ViewsManager : public QObject
	{
		Q_OBJECT

		// Keyed by the view as a QObject: a view being destroyed is a QObject only.
		QHash<QObject*, InvertEffect*> View2Effect_;
		QHash<QObject*, QAction*> View2Action_;
	public:
		ViewsManager ();

		void AddView (QWebView *view);
		QAction* GetAction (QWebView *view) const;
		InvertEffect* GetEffect (QWebView *view) const;
		int GetViewCount () const;
	public slots:
		void handleThresholdChanged ();
	private slots:
		void handleViewDestroyed (QObject *view);
	};
}
