#pragma once

#include <functional>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor::SORNEL
{
	class IFilterElement;
	class IPath;

	/** An effect a filter plug-in offers. */
	struct EffectDescriptor
	{
		QByteArray ID_;
		/** Shown to the user. */
		QString Name_;
		QIcon Icon_;
		/** Every instance shares the effect's ID. */
		bool IsSingleton_ = false;
		/** A new instance for the instance ID and the path; the caller owns it. */
		std::function<IFilterElement* (const QByteArray& instanceId, IPath*)> EffectFactory_;
	};

	class IFilterPlugin
	{
	public:
		virtual ~IFilterPlugin () = default;

		virtual QList<EffectDescriptor> GetEffects () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::SORNEL::IFilterPlugin, VELNOR_IID_SORNEL_IFILTERPLUGIN)
