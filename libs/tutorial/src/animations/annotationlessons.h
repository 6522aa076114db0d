#pragma once

// One demonstration per annotation tool: each plays its own scene file with
// its four steps and keeps their names in the interface language.

#include "annotationanimation.h"

class ZORBELTUTORIAL_TESTS_EXPORT ArrowAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit ArrowAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT BrokenLineAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit BrokenLineAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT SpotlightAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit SpotlightAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT TextAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit TextAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT MagnifierAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit MagnifierAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT SerialAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit SerialAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT ManualMosaicAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit ManualMosaicAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT AutoMosaicAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit AutoMosaicAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT PencilAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit PencilAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT ShapeAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit ShapeAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT HighlighterAnnotationAnimation : public AnnotationAnimation
{
    Q_OBJECT
public:
    explicit HighlighterAnnotationAnimation(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};
