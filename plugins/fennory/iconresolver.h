#pragma once

#include <memory>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

namespace Velnor::Fennory
{
	/** Theme icons of MIME types as data URLs, made in the GUI thread for the workers.
	 */
	class IconResolver : public QObject
	{
		Q_OBJECT

		QMutex Lock_;
		QWaitCondition Done_;
		bool Cancelled_ = false;
		int Waiting_ = 0;
	public:
		explicit IconResolver (QObject *parent = nullptr);

		/** Asks the GUI thread for the icon and waits for it, from a worker thread.
		 *
		 * @return the data URL, or nothing once Cancel () has been called.
		 */
		QByteArray Resolve (const QString& mime, int dim);

		/** Lets every waiting and later Resolve () return at once; for stopping. */
		void Cancel ();

		/** How many workers wait in Resolve (). */
		int GetWaitingCount ();
	public slots:
		void resolveMime (const QString& mime, QByteArray& out, int dim);
	};
}
