#pragma once

#include <QFlags>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <util/util/utilconfig.h>

class QDataStream;

namespace Velnor
{
	/** Flags that state an entity's intent, held as a signed 32-bit word. */
	enum TaskParameter : qint32
	{
		NoTaskParameters = 0,
		ReservedBit01 = 0x1,
		DownloadHandlerBit02 = 0x2,
		/** The entity is the result of a download: never opened by external applications. */
		JustDownloaded = 0x4,
		/** The entity comes from the user's own action. */
		UserAction = 0x8,
		DownloadHandlerBit20 = 0x20,
		DownloadHandlerBit40 = 0x40,
		DownloadHandlerBit80 = 0x80,
		ReservedBit100 = 0x100,
		/** Only entity handlers are asked, never downloaders. */
		HandleOnly = 0x200,
		/** Only downloaders are asked. */
		DownloadOnly = 0x400,
		/** The entity goes to a candidate without asking the user. */
		DontAsk = 0x800,
		/** The entity came from the command line or a second start: never handed back to the system. */
		FromEnvironment = 0x1000
	};

	Q_DECLARE_FLAGS (TaskParameters, TaskParameter)
	Q_DECLARE_OPERATORS_FOR_FLAGS (TaskParameters)

	/** The datum routed between the core and the plug-ins. */
	struct Entity
	{
		/** The thing itself: a URL, text, bytes, an image or any other value. */
		QVariant Payload_;
		/** A save location or a local path. */
		QString Location_;
		/** The kind of entity, empty for plain URLs and files. */
		QString Mime_;
		TaskParameters Parameters_;
		/** Named extras such as "UserVisibleName", "SourceURL", "IgnorePlugins". */
		QMap<QString, QVariant> Additional_;
	};

	UTIL_API bool operator== (const Entity&, const Entity&);
	UTIL_API bool operator< (const Entity&, const Entity&);

	inline bool operator!= (const Entity& left, const Entity& right)
	{
		return !(left == right);
	}
}

/** Writes the entity in the version 2 stream form. */
UTIL_API QDataStream& operator<< (QDataStream&, const Velnor::Entity&);
/** Reads the version 2 or version 1 stream form. */
UTIL_API QDataStream& operator>> (QDataStream&, Velnor::Entity&);

Q_DECLARE_METATYPE (Velnor::Entity)
