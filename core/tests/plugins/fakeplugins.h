/*
 * Supplies plug-in objects that live in the test process, so that no shared library has to be
 * built or loaded. One kind reports the identity, features and classes a test puts in its public
 * fields and can run a callback in both init stages. The routing kinds give a preset answer to
 * queries and keep the entities handed to them. A test sets the public fields before the call
 * under test and reads them afterwards. Both routing fakes send their queries through one shared
 * method, so counting and throwing work alike for downloads and handling.
 */
#pragma once

#include <functional>
#include <stdexcept>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>
#include <interfaces/idownload.h>
#include <interfaces/ientityhandler.h>

namespace Velnor::Test
{
	/** An in-process plug-in root object with configurable needs and offers.
	 */
	class FakePlugin : public QObject
					 , public IInfo
					 , public IPlugin2
					 , public IPluginReady
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IPluginReady)
	public:
		QByteArray ID_;
		QString Name_;
		QStringList Provides_;
		QStringList Requires_;
		QSet<QByteArray> Classes_;
		QSet<QByteArray> Expects_;
		QObjectList Added_;
		std::function<void ()> OnInit_;
		std::function<void ()> OnSecondInit_;
		/* Not owned. Null turns logging off; several fakes may share one list, whose entries then
		   show the order of calls across plug-ins. The list has to outlive the last lifecycle
		   call. */
		QStringList *Log_ = nullptr;

		FakePlugin (const QByteArray& id,
				const QStringList& provides = {},
				const QStringList& requires = {},
				QObject *parent = nullptr)
		: QObject { parent }
		, ID_ { id }
		, Name_ { QString::fromUtf8 (id) }
		, Provides_ { provides }
		, Requires_ { requires }
		{
			setObjectName (Name_);
		}

		void Init (ICoreProxy_ptr) override
		{
			/* Written before the callback runs, so an OnInit_ that throws still leaves its
			   "name:Init" entry. */
			if (Log_)
				*Log_ << Name_ + ":Init";
			if (OnInit_)
				OnInit_ ();
		}

		void SecondInit () override
		{
			if (Log_)
				*Log_ << Name_ + ":SecondInit";
			if (OnSecondInit_)
				OnSecondInit_ ();
		}

		void Release () override
		{
			if (Log_)
				*Log_ << Name_ + ":Release";
		}

		QByteArray GetUniqueID () const override { return ID_; }
		QString GetName () const override { return Name_; }
		QString GetInfo () const override { return "Info of " + Name_; }
		QIcon GetIcon () const override { return {}; }
		QStringList GetProvidedFeatures () const override { return Provides_; }
		QStringList GetRequiredFeatures () const override { return Requires_; }
		QSet<QByteArray> GetPluginClasses () const override { return Classes_; }
		QSet<QByteArray> GetExpectedPluginClasses () const override { return Expects_; }

		void AddPlugin (QObject *plugin) override
		{
			/* Keeps the bare pointer without looking for duplicates: one object added twice gives
			   two entries. */
			Added_ << plugin;
		}
	};

	/** Base of the routing fakes: answers with a set priority and records
	 * what it receives.
	 */
	class FakeRouterBase : public QObject
						 , public IInfo
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo)
	public:
		QByteArray ID_;
		HandleTestResult Answer_;
		/* Mutable because the queries that count are const. */
		mutable int Asked_ = 0;
		QList<Entity> Received_;
		bool Throws_ = false;

		FakeRouterBase (const QByteArray& id, QObject *parent = nullptr)
		: QObject { parent }
		, ID_ { id }
		{
		}

		void Init (ICoreProxy_ptr) override {}
		void SecondInit () override {}
		void Release () override {}
		QByteArray GetUniqueID () const override { return ID_; }
		QString GetName () const override { return QString::fromUtf8 (ID_); }
		QString GetInfo () const override { return {}; }
		QIcon GetIcon () const override { return {}; }

		HandleTestResult Answer () const
		{
			/* Counted before the throw, so a failing query counts as asked too. */
			++Asked_;
			if (Throws_)
				throw std::runtime_error { "query failed" };
			return Answer_;
		}

		/* Leaves ID_ and a downloader's JobID_ alone, so job numbers go on rising after a reset. */
		void Reset (HandleTestResult answer = {})
		{
			Answer_ = answer;
			Asked_ = 0;
			Received_.clear ();
			Throws_ = false;
		}
	};

	class FakeDownloader : public FakeRouterBase
						 , public IDownload
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IDownload)
	public:
		/* The last number handed out; incremented before use, so the first job is 1. */
		int JobID_ = 0;

		using FakeRouterBase::FakeRouterBase;

		qint64 GetDownloadSpeed () const override { return 0; }
		qint64 GetUploadSpeed () const override { return 0; }
		void StartAll () override {}
		void StopAll () override {}
		void KillTask (int) override {}

		HandleTestResult CouldDownload (const Entity&) const override
		{
			return Answer ();
		}

		int AddJob (Entity e) override
		{
			Received_ << e;
			return ++JobID_;
		}
	};

	class FakeHandler : public FakeRouterBase
					  , public IEntityHandler
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler)
	public:
		using FakeRouterBase::FakeRouterBase;

		HandleTestResult CouldHandle (const Entity&) const override
		{
			return Answer ();
		}

		void Handle (Entity e) override
		{
			Received_ << e;
		}
	};
}
