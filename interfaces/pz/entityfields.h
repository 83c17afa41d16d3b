/*
 * Names the entries that notification entities carry in their map of extras. The map compares keys
 * exactly, case included, so writer and reader must use the same string.
 */
#pragma once

#include <QString>

/* Additional_ keys of notification, cancel and rule entities.
 */
namespace Velnor::PZ
{
	/* Each key is spelled out in full and not built from IdentifierPrefix, so a change to that
	   prefix must be repeated here by hand. */
	const QString EntityKeySenderID = QStringLiteral ("org.VN.Pealstone.SenderID");
	const QString EntityKeyEventCategory = QStringLiteral ("org.VN.Pealstone.EventCategory");
	const QString EntityKeyEventID = QStringLiteral ("org.VN.Pealstone.EventID");
	const QString EntityKeyVisualPath = QStringLiteral ("org.VN.Pealstone.VisualPath");
	const QString EntityKeyEventType = QStringLiteral ("org.VN.Pealstone.EventType");
	const QString EntityKeyFullText = QStringLiteral ("org.VN.Pealstone.FullText");
	const QString EntityKeyExtendedText = QStringLiteral ("org.VN.Pealstone.ExtendedText");
	const QString EntityKeyDeltaCount = QStringLiteral ("org.VN.Pealstone.DeltaCount");
	const QString EntityKeyCount = QStringLiteral ("org.VN.Pealstone.Count");
	const QString EntityKeyOpenConfiguration = QStringLiteral ("org.VN.Pealstone.OpenConfiguration");
	/* This key and the next three match the nonzero values of NotifyFlag: NotifySingleShot |
	   NotifyAudio (1 | 8 = 9) puts true under SingleShot and NotifyAudio. */
	const QString EntityKeySingleShot = QStringLiteral ("org.VN.Pealstone.SingleShot");
	const QString EntityKeyNotifyTransient = QStringLiteral ("org.VN.Pealstone.NotifyTransient");
	const QString EntityKeyNotifyPersistent = QStringLiteral ("org.VN.Pealstone.NotifyPersistent");
	const QString EntityKeyNotifyAudio = QStringLiteral ("org.VN.Pealstone.NotifyAudio");
}
