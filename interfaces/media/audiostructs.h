#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Velnor::Media
{
	/** A track as the media player hands it to media plug-ins. */
	struct TrackInfo
	{
		QString Artist_;
		QString Album_;
		QString Title_;
		QStringList Genres_;
		/** Seconds; 0 when unknown. */
		int Length_ = 0;
		int Year_ = 0;
		/** 0 when there is none. */
		int TrackNumber_ = 0;
		QVariantMap Other_;
	};
}
