/*
 * Translates a text into the first listed language that has it, and falls back to the source.
 * Loaded translators are cached in one map per calling thread, with null marking a language that
 * failed to load. A single mutex covers lookup, loading and purging, so no translator is deleted
 * while in use, but a slow load holds up all threads.
 */
#include "trmanager.h"
#include <algorithm>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <util/util/translator.h>

namespace Velnor::Fennory
{
	TrManager::TrManager (QObject *parent)
	: TrManager
	{
		[] (const QString& key) { return Util::LoadTranslator ("fennory", key, "velnor", "velnor"); },
		parent
	}
	{
	}

	TrManager::TrManager (Loader_f loader, QObject *parent)
	: QObject { parent }
	, Loader_ { std::move (loader) }
	{
		// The hourly purge needs a running event loop in the manager's thread.
		const auto timer = new QTimer { this };
		connect (timer,
				&QTimer::timeout,
				this,
				&TrManager::purge);
		timer->start (60 * 60 * 1000);
	}

	TrManager::~TrManager ()
	{
		purge ();
	}

	// "de-DE" becomes "de", while "ru-RU" is cut to "ru" and then expanded to "ru_RU".
	QString TrManager::GetKey (const QString& locale)
	{
		const auto& key = locale.size () > 2 ? locale.left (2) : locale;
		return key == "ru" ? QString { "ru_RU" } : key;
	}

	bool TrManager::IsLanguageKey (const QString& key)
	{
		const auto isLetter = [] (QChar ch) { return ch.isLetter () && ch.unicode () < 0x80; };
		return key == "ru_RU" || (key.size () == 2 && isLetter (key [0]) && isLetter (key [1]));
	}

	int TrManager::GetCachedCount ()
	{
		QMutexLocker locker { &Lock_ };
		int count = 0;
		for (const auto& perThread : Translators_)
			count += perThread.size ();
		return count;
	}

	namespace
	{
		void DropMissesIfFull (QMap<QString, QTranslator*>& perThread)
		{
			// Runs before the new miss is inserted, so a map never holds more than the maximum.
			if (std::count (perThread.begin (), perThread.end (), nullptr) < TrManager::MaxCachedMisses)
				return;
			for (auto it = perThread.begin (); it != perThread.end (); )
				it = *it ? std::next (it) : perThread.erase (it);
		}
	}

	QString TrManager::Translate (const QStringList& locales, const char *context, const char *source)
	{
		QMutexLocker locker { &Lock_ };
		auto& perThread = Translators_ [QThread::currentThreadId ()];
		for (const auto& locale : locales)
		{
			const auto& key = GetKey (locale);
			if (!IsLanguageKey (key))
				continue;
			auto pos = perThread.find (key);
			if (pos == perThread.end ())
			{
				const auto translator = Loader_ (key);
				if (!translator)
					DropMissesIfFull (perThread);
				// Null is stored too, so a missing language isn't looked up again on each call.
				pos = perThread.insert (key, translator);
			}
			if (!*pos)
				continue;

			// An empty result means this catalog lacks the text, so the next locale is tried.
			const auto& result = (*pos)->translate (context, source);
			if (!result.isEmpty ())
				return result;
		}
		return QString::fromUtf8 (source);
	}

	void TrManager::purge ()
	{
		// The translators belong to worker threads without an event loop, where a deferred
		// deletion would never run; the lock keeps every worker out of them meanwhile.
		QMutexLocker locker { &Lock_ };
		for (const auto& perThread : Translators_)
			qDeleteAll (perThread);
		Translators_.clear ();
	}
}
