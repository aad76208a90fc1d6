#include "engine/platform/Letterbox.h"

#include "engine/core/Log.h"
#include "engine/render/gl/GLHeaders.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace eng {

glm::ivec4 Letterbox::Fit(glm::ivec2 drawable, float aspect)
{
    const int dw = std::max(drawable.x, 1), dh = std::max(drawable.y, 1);
    if (aspect <= 0.0f)
        return {0, 0, dw, dh};
    int w = dw, h = static_cast<int>(std::lround(static_cast<float>(dw) / aspect));
    if (h > dh) {
        h = dh;
        w = std::max(1, static_cast<int>(std::lround(static_cast<float>(dh) * aspect)));
    }
    h = std::max(h, 1);
    return {(dw - w) / 2, (dh - h) / 2, w, h};
}

Letterbox::~Letterbox() = default; // the platform releases it while the context lives

void Letterbox::Resize(glm::ivec2 drawable, float aspect)
{
    m_drawable = glm::max(drawable, glm::ivec2(1));
    const float windowAspect = static_cast<float>(m_drawable.x) / static_cast<float>(m_drawable.y);
    if (aspect <= 0.0f || std::abs(windowAspect / aspect - 1.0f) <= ASPECT_TOLERANCE) {
        m_picture = {0, 0, m_drawable.x, m_drawable.y};
        m_active = false;
    } else {
        m_picture = Fit(m_drawable, aspect);
        m_active = true;
    }
}

bool Letterbox::Ensure()
{
    const glm::ivec2 size(m_picture.z, m_picture.w);
    if (m_fbo && m_fboSize == size)
        return true;
    Release();
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("letterbox: framebuffer incomplete (status " + std::to_string(status) +
                   "); the game is drawn stretched to the window");
        Release();
        m_failed = true;
        return false;
    }
    m_fboSize = size;
    return true;
}

void Letterbox::Bind()
{
    if (!m_active && m_fbo)
        Release(); // back to the window's own shape: the picture's memory goes
    const bool use = m_active && !m_failed && Ensure();
    glBindFramebuffer(GL_FRAMEBUFFER, use ? m_fbo : 0);
}

void Letterbox::Present()
{
    if (!m_active || m_failed || !m_fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m_drawable.x, m_drawable.y);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const glm::ivec4& p = m_picture;
    glBlitFramebuffer(0, 0, p.z, p.w, p.x, p.y, p.x + p.z, p.y + p.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Letterbox::Release()
{
    if (m_fbo)
        glDeleteFramebuffers(1, &m_fbo);
    if (m_colour)
        glDeleteRenderbuffers(1, &m_colour);
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    m_fbo = m_colour = m_depth = 0;
    m_fboSize = glm::ivec2(0);
}

} // namespace eng
