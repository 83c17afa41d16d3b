/*
 * Shows a running check as one row of a jobs model: the row is added when a check starts, updated
 * at each progress signal and removed at finished. Row_ doubles as the state, since it is empty
 * exactly when no check is shown.
 */
#include "progressmodelmanager.h"
#include <QStandardItemModel>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/xpc/jobholderrow.h>
#include "checker.h"

namespace Velnor::SORNEL::Hobbrin
{
	ProgressModelManager::ProgressModelManager (QObject *parent)
	: QObject { parent }
	, Model_ { new QStandardItemModel { this } }
	{
	}

	QAbstractItemModel* ProgressModelManager::GetModel () const
	{
		return Model_;
	}

	void ProgressModelManager::handleCheckStarted (Checker *checker)
	{
		if (!Row_.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO << "seems like a check is already in progress";
			return;
		}

		// Read before the checker takes its first artist, so it is the full number and can serve
		// as the total.
		Total_ = checker->GetRemainingCount ();
		Row_ = QList<QStandardItem*>
		{
			new QStandardItem { tr ("Checking new releases of %n artist(s)...", nullptr, Total_) },
			new QStandardItem { tr ("Checking...") },
			new QStandardItem {}
		};
		Util::InitJobHolderRow (Row_);
		handleProgress (Total_);
		Model_->appendRow (Row_);

		connect (checker,
				&Checker::progress,
				this,
				&ProgressModelManager::handleProgress);
		connect (checker,
				&Checker::finished,
				this,
				&ProgressModelManager::handleFinished);
	}

	void ProgressModelManager::handleProgress (int remaining)
	{
		if (Row_.isEmpty ())
			return;

		// Turns the artists left into artists done: with a total of 12 and 9 remaining, the row
		// shows 3 of 12.
		Util::SetJobHolderProgress (Row_, Total_ - remaining, Total_, tr ("%1 of %2"));
	}

	void ProgressModelManager::handleFinished ()
	{
		if (Row_.isEmpty ())
			return;

		// The model holds at most this one row, so its index is 0. Removing it deletes the items,
		// and Row_ must be cleared at once so as not to keep dangling pointers.
		Model_->removeRow (0);
		Row_.clear ();
	}
}
