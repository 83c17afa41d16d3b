#include "fitcolumns.h"
#include <QEvent>
#include <QTreeView>

namespace Velnor::Util
{
	namespace
	{
		class FirstShowFitter : public QObject
		{
			QTreeView * const View_;
			const QList<int> Columns_;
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
				{
					for (const auto column : Columns_)
						View_->resizeColumnToContents (column);
					View_->removeEventFilter (this);
					deleteLater ();
				}
				return false;
			}
		};
	}

	void FitColumnsOnFirstShow (QTreeView *view, const QList<int>& columns)
	{
		new FirstShowFitter { view, columns };
	}
}
