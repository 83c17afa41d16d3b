/*
 * Keeps a jobs model that has one row while a check runs and none otherwise.
 */
#pragma once

#include <QList>
#include <QObject>
#include "checker.h"

class QStandardItem;
class QStandardItemModel;
class QAbstractItemModel;

namespace Velnor::SORNEL::Hobbrin
{

	/** The job row of the running check. */
	class ProgressModelManager : public QObject
	{
		Q_OBJECT

		QStandardItemModel * const Model_;
		/* Empty when no check is shown; the items belong to the model once appended. */
		QList<QStandardItem*> Row_;
		int Total_ = 0;
	public:
		explicit ProgressModelManager (QObject *parent = nullptr);

		QAbstractItemModel* GetModel () const;
	public slots:
		void handleCheckStarted (Checker *checker);
		void handleProgress (int remaining);
		void handleFinished ();
	};
}
