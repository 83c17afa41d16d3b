#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace Velnor::Tolvek::Kestrun
{
	/** What a timeline page writes to be opened again: its tab class and its
	 * request parameters.
	 */
	struct RecoverData
	{
		QString TabClass_;
		QMap<QString, QString> Params_;
	};

	/** The stream of a page's recover data: the class as bytes, then the map.
	 */
	QByteArray WriteRecoverData (const QByteArray& tabClass, const QMap<QString, QString>& params);

	/** The tab class of recover data; empty when the data holds none.
	 */
	QString ReadRecoverClass (const QByteArray& data);

	/** The class and the parameters; a map that ends early reads as an empty map.
	 */
	RecoverData ReadRecoverData (const QByteArray& data);
}
