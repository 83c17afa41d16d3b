#include <interfaces/structures.h>
#include <QDataStream>
#include <QtDebug>
#include "entitystreamcheck.h"
#include <util/util/signature.h>

namespace Velnor
{
	bool operator== (const Entity& left, const Entity& right)
	{
		return left.Mime_ == right.Mime_ &&
				left.Payload_ == right.Payload_ &&
				left.Location_ == right.Location_ &&
				left.Parameters_ == right.Parameters_ &&
				left.Additional_ == right.Additional_;
	}

	bool operator< (const Entity& left, const Entity& right)
	{
		return left.Mime_ < right.Mime_ &&
				left.Location_ < right.Location_ &&
				static_cast<qint32> (left.Parameters_) < static_cast<qint32> (right.Parameters_);
	}
}

namespace
{
	const Velnor::TaskParameter AllParameters [] =
	{
		Velnor::ReservedBit01,
		Velnor::DownloadHandlerBit02,
		Velnor::JustDownloaded,
		Velnor::UserAction,
		Velnor::DownloadHandlerBit20,
		Velnor::DownloadHandlerBit40,
		Velnor::DownloadHandlerBit80,
		Velnor::ReservedBit100,
		Velnor::HandleOnly,
		Velnor::DownloadOnly,
		Velnor::DontAsk,
		Velnor::FromEnvironment
	};
}

QDataStream& operator<< (QDataStream& out, const Velnor::Entity& e)
{
	out << static_cast<qint16> (2)
			<< e.Payload_
			<< e.Location_
			<< e.Mime_
			<< static_cast<qint32> (e.Parameters_)
			<< e.Additional_;
	return out;
}

QDataStream& operator>> (QDataStream& in, Velnor::Entity& e)
{
	if (in.status () != QDataStream::Ok)
		return in;

	// Qt's readers allocate whatever a count announces: look at the bytes first.
	switch (Velnor::Util::CheckEntityStream (in))
	{
	case Velnor::Util::EntityStreamCheck::Ok:
		break;
	case Velnor::Util::EntityStreamCheck::PastEnd:
		in.setStatus (QDataStream::ReadPastEnd);
		return in;
	case Velnor::Util::EntityStreamCheck::Corrupt:
		qWarning () << VELNOR_FUNC_INFO
				<< "refusing malformed entity";
		in.setStatus (QDataStream::ReadCorruptData);
		return in;
	}

	qint16 version = 0;
	in >> version;
	if (version != 1 && version != 2)
	{
		qWarning () << VELNOR_FUNC_INFO
				<< "unknown version"
				<< version;
		// The rest of the record is in a form this reader does not know.
		in.setStatus (QDataStream::ReadCorruptData);
		return in;
	}

	// Qt's readers go on reading after a failure, and its containers stop
	// early: nothing is read past the first failed item, and the target is
	// changed only once the whole entity has been read.
	const auto ok = [&in] { return in.status () == QDataStream::Ok; };

	QVariant payload;
	if (version == 2)
		in >> payload;
	else
	{
		QByteArray bytes;
		in >> bytes;
		payload = bytes;
	}
	if (!ok ())
		return in;

	QString location;
	QString mime;
	qint32 parameters = 0;
	in >> location;
	if (!ok ())
		return in;
	in >> mime;
	if (!ok ())
		return in;
	in >> parameters;
	if (!ok ())
		return in;

	QMap<QString, QVariant> additional;
	in >> additional;
	if (!ok ())
		return in;

	e.Payload_ = payload;
	e.Location_ = location;
	e.Mime_ = mime;
	for (const auto flag : AllParameters)
		if (parameters & flag)
			e.Parameters_ |= flag;
	e.Additional_ = additional;
	return in;
}
