#pragma once
// TopMarkerIphoneX: a top-notch marker that has no effect on this platform (there is
// no notch to move below), kept so that page data may carry it.
#include "engine/core/Component.h"

class TopMarkerIphoneX : public eng::Behaviour {
public:
    float m_offset = -40.0f;

    void Reflect(eng::Fields& f) override;
    void Start() override {}
    static bool IsIphoneX() { return false; }
};

// UICirScrollItem: an empty marker for items of a circular scroll list.
class UICirScrollItem : public eng::Behaviour {};
