#pragma once

#include <QHash>
#include <QPair>
#include <QString>

namespace Velnor::Tolvek
{
	struct StaticCommand;
}

namespace Velnor::Tolvek::Orvelle
{
	/** Reads the commands' descriptions and help texts once and fills commands with them. */
	class DescParser
	{
		QHash<QString, QPair<QString, QString>> Cmd2Desc_;
	public:
		static const QString DefaultPath;

		explicit DescParser (const QString& path = DefaultPath);

		void operator() (StaticCommand& command) const;
	};
}
