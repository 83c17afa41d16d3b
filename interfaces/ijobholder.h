#pragma once

#include <QMetaType>
#include <QtGlobal>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QAbstractItemModel;

namespace Velnor
{
	/** Item data roles of job rows.
	 */
	enum JobHolderRole
	{
		/** A JobHolderRow on every item of a job row.
		 */
		JobHolderRowRole = Qt::UserRole + 106,

		/** A ProcessStateInfo on the third item of a job row.
		 */
		ProcessStateRole = Qt::UserRole + 108
	};

	/** The kind of a job row.
	 */
	enum JobHolderRow
	{
		ProcessProgressRow = 3
	};

	/** Progress of one job, kept on the third item of its row.
	 */
	struct ProcessStateInfo
	{
		qint64 Done_ = 0;
		qint64 Total_ = 0;
		int Flags_ = 0;
		int State_ = 0;
	};

	/** Implemented by plug-ins that show their jobs as model rows.
	 */
	class IJobHolder
	{
	public:
		virtual ~IJobHolder () {}

		virtual QAbstractItemModel* GetJobsModel () const = 0;
	};
}

Q_DECLARE_METATYPE (Velnor::JobHolderRow)
Q_DECLARE_METATYPE (Velnor::ProcessStateInfo)
Q_DECLARE_INTERFACE (Velnor::IJobHolder, VELNOR_IID_IJOBHOLDER)
