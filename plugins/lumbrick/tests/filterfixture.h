#pragma once

#include <QList>
#include <QStringList>
#include <interfaces/idatafilter.h>
#include <interfaces/ientityhandler.h>
#include <tests/support/core/fakeplugin.h>

// Data filters stand in for the plug-ins outside that take dropped data.
namespace Velnor::Lumbrick::Tests
{
	const QString RequestMime = QStringLiteral ("x-velnor/data-filter-request");

	/* A data filter that takes every data-filter request and records what it is handed. */
	class FilterFixture : public TestSupport::FakePlugin
						, public IEntityHandler
						, public IDataFilter
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler Velnor::IDataFilter)
	public:
		QString Verb_;
		QList<FilterVariant> Variants_;
		QList<Entity> Handled_;

		FilterFixture (const QByteArray& id, const QString& name, const QString& verb, const QStringList& variants)
		: FakePlugin { id, name }
		, Verb_ { verb }
		{
			for (int i = 0; i < variants.size (); ++i)
				Variants_.append ({ id + ".v" + QByteArray::number (i), variants.at (i), {}, {} });
		}

		HandleTestResult CouldHandle (const Entity& e) const override
		{
			return e.Mime_ == RequestMime ? 100 : 0;
		}

		void Handle (Entity e) override
		{
			Handled_ << e;
		}

		QString GetFilterVerb () const override
		{
			return Verb_;
		}

		QList<FilterVariant> GetFilterVariants () const override
		{
			return Variants_;
		}
	};

	/* Takes data-filter requests but is no data filter: never offered. */
	class PlainHandler : public TestSupport::FakePlugin
					   , public IEntityHandler
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler)
	public:
		QList<Entity> Handled_;

		PlainHandler ()
		: FakePlugin { "org.Velnor.Tests.Plain", "C plain handler" }
		{
		}

		HandleTestResult CouldHandle (const Entity& e) const override
		{
			return e.Mime_ == RequestMime ? 100 : 0;
		}

		void Handle (Entity e) override
		{
			Handled_ << e;
		}
	};

}
