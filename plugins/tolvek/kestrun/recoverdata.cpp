/*
 * Packs a page's class and parameters into bytes and reads them back. Both readers get the class
 * through one helper, so the writer must keep putting it first.
 */
#include "recoverdata.h"
#include <QDataStream>

namespace Velnor::Tolvek::Kestrun
{
	QByteArray WriteRecoverData (const QByteArray& tabClass, const QMap<QString, QString>& params)
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		out << tabClass << params;
		return result;
	}

	namespace
	{
		QString ReadClass (QDataStream& in)
		{
			QByteArray tabClass;
			in >> tabClass;
			// A short or damaged byte array changes the stream's status, so the class is then
			// empty and not a fragment.
			return in.status () == QDataStream::Ok ? QString::fromUtf8 (tabClass) : QString {};
		}
	}

	QString ReadRecoverClass (const QByteArray& data)
	{
		QDataStream in { data };
		return ReadClass (in);
	}

	RecoverData ReadRecoverData (const QByteArray& data)
	{
		QDataStream in { data };
		RecoverData result;
		result.TabClass_ = ReadClass (in);
		// Without a class the rest of the data has no meaning, so the map is not read and stays
		// empty.
		if (result.TabClass_.isEmpty ())
			return result;

		// Qt's map reader clears a map that ends early, and reserves nothing ahead.
		in >> result.Params_;
		return result;
	}
}
