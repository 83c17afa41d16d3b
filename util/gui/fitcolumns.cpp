/*
 * Waits for a tree view to be visible with rows, fits the given columns once and then deletes
 * itself. A helper object, child of the view, filters the view's events; on a show it either fits
 * at once or starts listening to the model for rows.
 */
#include "fitcolumns.h"
#include <QEvent>
#include <QPointer>
#include <QTreeView>

namespace Velnor::Util
{
	namespace
	{
		class FirstShowFitter : public QObject
		{
			QTreeView * const View_;
			const QList<int> Columns_;
			QPointer<QAbstractItemModel> Watched_;
		public:
			FirstShowFitter (QTreeView *view, const QList<int>& columns)
			: QObject { view }
			, View_ { view }
			, Columns_ { columns }
			{
				view->installEventFilter (this);
			}

			bool eventFilter (QObject *watched, QEvent *event) override
			{
				if (watched == View_ && event->type () == QEvent::Show)
					Fit ();
				// The filter only observes; the view must still get its event.
				return false;
			}
		private:
			// Fits once the view is shown with rows; an empty view waits for its first rows.
			void Fit ()
			{
				// Rows may also arrive while the view is hidden again; the filter is still
				// installed, so the next show tries once more.
				const auto model = View_->model ();
				if (!model || !View_->isVisible ())
					return;
				if (!model->rowCount (View_->rootIndex ()))
				{
					WaitForRows (model);
					return;
				}

				for (const auto column : Columns_)
					View_->resizeColumnToContents (column);
				// deleteLater acts only when control is back in the event loop, so the filter and
				// the model's signals are cut first to keep them from starting another fit.
				View_->removeEventFilter (this);
				if (Watched_)
					disconnect (Watched_, nullptr, this, nullptr);
				deleteLater ();
			}

			// Queued, so that the view has taken the rows in first.
			void WaitForRows (QAbstractItemModel *model)
			{
				// Showing an empty view repeatedly must not connect the same model twice. If the
				// view has got another model since, the old one is dropped.
				if (Watched_ == model)
					return;
				if (Watched_)
					disconnect (Watched_, nullptr, this, nullptr);
				Watched_ = model;
				connect (model, &QAbstractItemModel::rowsInserted, this, &FirstShowFitter::Fit, Qt::QueuedConnection);
				connect (model, &QAbstractItemModel::modelReset, this, &FirstShowFitter::Fit, Qt::QueuedConnection);
			}
		};
	}

	void FitColumnsOnFirstShow (QTreeView *view, const QList<int>& columns)
	{
		new FirstShowFitter { view, columns };
	}
}
