#pragma once

#include <QIODevice>
#include "sysconfig.h"

class QFile;

namespace Velnor::Util
{
	/** The bytes of a file as the body of a request, and nothing else: its size is the
	 * file's size when the device was made, or the size it had when its upload began.
	 * Once the file's size differs from it (the file was cut or grown meanwhile), every
	 * read fails and HasChanged () is true.
	 */
	class UTIL_SYS_API FileBodyDevice : public QIODevice
	{
		QFile * const File_;
		const qint64 Size_;
		bool Changed_ = false;
	public:
		/** Takes over the file, already open for reading, as a child; opens itself.
		 */
		FileBodyDevice (QFile *file, QObject *parent);

		/** As above, for a file that must have the given size.
		 */
		FileBodyDevice (QFile *file, qint64 size, QObject *parent);

		/** Whether a read found the file of another size than at the start.
		 */
		bool HasChanged () const;

		/** The user's message about an upload of the file stopped because it changed.
		 */
		static QString GetChangedText (const QString& path);

		bool isSequential () const override;
		qint64 size () const override;
		bool seek (qint64 pos) override;
	protected:
		qint64 readData (char *data, qint64 maxSize) override;
		qint64 writeData (const char *data, qint64 maxSize) override;
	private:
		qint64 MarkChanged ();
	};
}
