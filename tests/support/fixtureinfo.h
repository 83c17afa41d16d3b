#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <interfaces/iinfo.h>

namespace Velnor::TestSupport
{
	/** IInfo of a fixture plug-in: an identity given once, no icon, stages that do nothing
	 * unless the fixture overrides them. Header only: fixture modules link no test library.
	 */
	class FixtureInfo : public IInfo
	{
		const QByteArray ID_;
		const QString Name_;
		const QString Info_;
	public:
		FixtureInfo (const QByteArray& id, const QString& name, const QString& info)
		: ID_ { id }
		, Name_ { name }
		, Info_ { info }
		{
		}

		void Init (ICoreProxy_ptr) override
		{
		}

		void SecondInit () override
		{
		}

		void Release () override
		{
		}

		QByteArray GetUniqueID () const override
		{
			return ID_;
		}

		QString GetName () const override
		{
			return Name_;
		}

		QString GetInfo () const override
		{
			return Info_;
		}

		QIcon GetIcon () const override
		{
			return {};
		}
	};
}
