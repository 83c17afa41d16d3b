#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

namespace Velnor::Tolvek::Kestrun::Test
{
	/** Records the warnings logged while it lives.
	 */
	class WarningRecorder
	{
		QtMessageHandler Old_;
	public:
		WarningRecorder ();
		~WarningRecorder ();

		static QStringList& Warnings ();
		static bool Has (const QString& part);
	};

	/** A timeline tab's stand-in: counts avatar updates.
	 */
	class FakeTab : public QObject
	{
		Q_OBJECT
	public:
		int Updates_ = 0;
	public slots:
		void setUpdateReady ();
	};

	/** A small PNG image.
	 */
	QByteArray MakePng ();
}
